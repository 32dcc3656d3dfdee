#pragma once

#include "engine/pipelines/ColorFilmMainRenderStageTask.h"
#include "engine/pipelines/FilmRenderPipeline.h"

// The Color Film pipeline of one sample type: square tiles of 1000 to 3000 pixels by the speed
// preference, and its one stage.
template <typename T>
using ColorFilmRenderPipeline = FilmRenderPipeline<ColorFilmMainRenderStageTask, 1000, T>;
template <typename T>
using ColorFilmMainRenderStage = FilmMainRenderStage<ColorFilmRenderPipeline<T>>;
