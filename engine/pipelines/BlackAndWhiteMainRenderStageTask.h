#pragma once

#include "engine/pipelines/FilmRenderStageTask.h"

// One piece of a Black and White tile: the source converted to a grey working image grown by the
// focus margin, the film steps run on it, the toned result written into the destination piece
// with the output intensity, then dust and scratches and the selection mask. The steps before the
// focus set each pixel from that pixel alone (see Run).
template <typename T>
class BlackAndWhiteMainRenderStageTask : public FilmRenderStageTask<T>
{
public:
    using FilmRenderStageTask<T>::FilmRenderStageTask;

    void Run() override;
};
