#pragma once

// How many threads run at once on the processors this process may run on (its CPU affinity, as
// under taskset), at least 1: the size of the worker pool, the number of tasks a tile is cut into,
// of resampling jobs, and of the image files' workers.
int ProcessorCount();
