#pragma once

// Pool threads inherit the floating-point mode of the thread that started them; work that runs
// on them calls this first so that denormals are neither flushed nor treated as zero.
void ClearFlushToZero();
