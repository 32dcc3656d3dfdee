#pragma once

#include "core/render/RenderStage.h"

template <typename T>
class BlackAndWhiteRenderPipeline;

// The one stage of the Black and White pipeline: a tile's source reaches one focus margin beyond
// it, and the tile is cut into one task per processor.
template <typename T>
class BlackAndWhiteMainRenderStage : public RenderStage<T>
{
public:
    explicit BlackAndWhiteMainRenderStage(const BlackAndWhiteRenderPipeline<T>* pipeline)
        : pipeline(pipeline)
    {
    }

    typename RenderStage<T>::TaskList CreateTasks(unsigned taskCount, RenderContext<T>& context) override;
    void GetRequiredSourceRect(const PixelRect& tile, const PixelRect& filterBounds, const RenderContext<T>& context,
                               int imageWidth, int imageHeight, PixelRect& required) const override;

    const BlackAndWhiteRenderPipeline<T>& Pipeline() const { return *pipeline; }

private:
    const BlackAndWhiteRenderPipeline<T>* pipeline;
};
