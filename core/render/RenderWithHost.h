#pragma once

#include "core/support/QMResult.h"

class FinalRenderRun;
class IHostAdapter;
template <typename T>
class RenderPipeline;

// Renders the host's whole image through the run's filter and writes it back tile by tile:
// the 8-bit pipeline for 1 byte per channel, the 16-bit one for 2, -1 for any other depth.
// Runs on the GUI thread and processes its events while the tasks run on the thread pool.
// 0 done, 1 cancelled, -1 failed, -108 out of memory, or a host's non-zero code as it came.
QMResult RenderWithHost(IHostAdapter& host, FinalRenderRun& run);

// Tests and benchmarks only: the number of tasks each stage is asked to make per tile in place of
// ProcessorCount(); 0 restores that.
void SetRenderTaskCountForTesting(unsigned count);

// The render of one sample type; built for unsigned char and unsigned short.
template <typename T>
QMResult RenderPipelineWithHost(IHostAdapter& host, FinalRenderRun& run, RenderPipeline<T>& pipeline);
