/*
 * Keeps given-back buffers in a stack under one mutex: Take pops the most recent one, or returns a
 * new empty vector when none is left.
 */
#include "platform/BufferPool.h"

std::vector<unsigned char> BufferPool::Take()
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (spare.empty())
        return {};
    std::vector<unsigned char> buffer = std::move(spare.back());
    spare.pop_back();
    return buffer;
}

void BufferPool::Give(std::vector<unsigned char>&& buffer)
{
    const std::lock_guard<std::mutex> lock(mutex);
    spare.push_back(std::move(buffer));
}
