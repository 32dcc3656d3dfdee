#pragma once

#include "engine/pipelines/BlackAndWhiteMainRenderStageTask.h"
#include "engine/pipelines/FilmRenderPipeline.h"

// The Black and White pipeline of one sample type: square tiles of 1500 to 3500 pixels by the
// speed preference, and its one stage.
template <typename T>
using BlackAndWhiteRenderPipeline = FilmRenderPipeline<BlackAndWhiteMainRenderStageTask, 1500, T>;
template <typename T>
using BlackAndWhiteMainRenderStage = FilmMainRenderStage<BlackAndWhiteRenderPipeline<T>>;
