#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Small helpers that spread the blocks of an image file over the processor's cores. An exception
// thrown by any piece of work stops the rest and is thrown again on the calling thread.

// How many threads the helpers use: the processors this process may run on (its CPU affinity), as
// for the render pool, at least 1.
int WorkerCount();

// Runs work on as many threads as there are items to share, at most WorkerCount(), and waits for
// all of them; a single one runs on the calling thread.
void RunOnWorkers(uint32_t items, const std::function<void()>& work);

// Calls produce(i) for i = 0 to count - 1 on worker threads and consume(i, result) on the calling
// thread in order of i, while later items are still being produced. At most a few items per
// worker wait for their turn, so memory stays bounded.
void ProduceInOrder(uint32_t count, const std::function<std::vector<unsigned char>(uint32_t)>& produce,
                    const std::function<void(uint32_t, std::vector<unsigned char>&)>& consume);
