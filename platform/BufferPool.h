#pragma once

#include <mutex>
#include <vector>

// Byte buffers handed out and given back by several threads at once, so that jobs that
// follow each other use the same memory again instead of allocating, faulting in and freeing it
// every time.
class BufferPool
{
public:
    // A buffer given back earlier, with its capacity and undefined content, or a new empty one.
    std::vector<unsigned char> Take();
    void Give(std::vector<unsigned char>&& buffer);

private:
    std::mutex mutex;
    std::vector<std::vector<unsigned char>> spare;
};
