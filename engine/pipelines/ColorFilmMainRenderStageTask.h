#pragma once

#include "engine/pipelines/FilmRenderStageTask.h"

// Carries one piece of one tile through the Color Film steps on a float working image that
// reaches the focus margin beyond the piece, writes it back blended by the intensity, lays dust
// and scratches over it and merges it with the source through the selection mask. The steps
// before the focus set each pixel from that pixel alone (see Run).
template <typename T>
class ColorFilmMainRenderStageTask : public FilmRenderStageTask<T>
{
public:
    using FilmRenderStageTask<T>::FilmRenderStageTask;

    void Run() override;
};
