#pragma once

#include "core/RenderStageTask.h"

// A task that renders one piece of one tile.
template <typename T>
class TileRenderStageTask : public RenderStageTask<T>
{
protected:
    using RenderStageTask<T>::RenderStageTask;
};
