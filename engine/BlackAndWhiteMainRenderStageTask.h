#pragma once

#include "core/Image.h"
#include "core/TileRenderStageTask.h"

#include <memory>

// One piece of a Black and White tile: the source converted to a grey working image grown by the
// focus margin, the film steps run on it, the toned result written into the destination piece
// with the output intensity, then dust and scratches and the selection mask.
template <typename T>
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask<T>
{
public:
    // destination views the task's piece of the destination tile; empty for an empty piece or a
    // context without a destination tile, and the task then does nothing.
    BlackAndWhiteMainRenderStageTask(RenderStage<T>* stage, RenderContext<T>* context,
                                     std::shared_ptr<Image<T>> destination);

    void Run() override;

    const Image<T>* Destination() const { return destination.get(); }

private:
    std::shared_ptr<Image<T>> destination;
};
