#pragma once

#include "core/render/RenderStage.h"

template <typename T>
class ColorFilmRenderPipeline;

// The single stage of the Color Film pipeline: one task per processor over pieces of the tile,
// each reaching the focus margin beyond its piece.
template <typename T>
class ColorFilmMainRenderStage : public RenderStage<T>
{
public:
    explicit ColorFilmMainRenderStage(ColorFilmRenderPipeline<T>* pipeline)
        : pipeline(pipeline)
    {
    }

    typename RenderStage<T>::TaskList CreateTasks(unsigned taskCount, RenderContext<T>& context) override;
    void GetRequiredSourceRect(const PixelRect& tile, const PixelRect& filterBounds, const RenderContext<T>& context,
                               int imageWidth, int imageHeight, PixelRect& required) const override;

    ColorFilmRenderPipeline<T>* Pipeline() const { return pipeline; }

private:
    ColorFilmRenderPipeline<T>* pipeline;
};
