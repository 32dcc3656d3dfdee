#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// Small helpers that spread the blocks of an image file over the processor's cores, on as many
// threads as ProcessorCount() (core/support/ProcessorCount.h), the calling thread among them. An
// exception thrown by any piece of work is thrown again on the calling thread, once every thread the
// helper started has ended. A thread that cannot be made (for want of threads or of memory) is no
// failure: the work is claimed item by item as it starts, so what no thread takes the calling thread
// does, all of it when no thread at all can be made.
//
// The helpers start threads of their own for each load or save rather than hand their work to the
// worker pool (core/support/WorkerPool.h), which is kept for pixel work:
// - their work waits: on the disk, and for the writer when it falls behind the compressing workers.
//   The pool has a thread per processor; a file worker waiting there would hold one of them, and the
//   render's and the preview's pieces would queue behind it.
// - their work throws (a damaged file, no memory), which a piece on the pool must not.

// Runs work on as many threads as there are items to share, at most ProcessorCount(), the calling
// thread among them, and waits for all of them. Each run of work claims items until none is left.
void RunOnWorkers(uint32_t items, const std::function<void()>& work);

// Calls produce(i) for i = 0 to count - 1 on worker threads and consume(i, result) on the calling
// thread in order of i, while later items are still being produced; an item that no worker has
// begun when its turn comes is produced by the calling thread. At most a few items per worker wait
// for their turn, so memory stays bounded. The first failure stops the rest.
void ProduceInOrder(uint32_t count, const std::function<std::vector<unsigned char>(uint32_t)>& produce,
                    const std::function<void(uint32_t, std::vector<unsigned char>&)>& consume);

// What starts a thread for the helpers: runs body on a new thread, or throws, as std::jthread does,
// when no thread can be made.
using ThreadStarter = std::function<std::jthread(std::function<void()> body)>;

// Tests: replaces how the helpers start their threads (empty: std::jthread again).
void SetThreadStarterForTesting(ThreadStarter starter);
