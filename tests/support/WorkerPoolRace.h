#pragma once

// The thread checker canary's race through the worker pool (see ThreadCheckerCanary.cpp): piece A
// writes a value and then goes through the pool's lock; piece B, started after that through the pool
// alone, writes it too. Were the pool's lock seen by the checker, B would be ordered after A's write.
int RaceThroughTheWorkerPool();
