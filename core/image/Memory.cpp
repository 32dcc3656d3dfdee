#include "core/image/Memory.h"

#include <cstdlib>

void* AllocateMemory(size_t bytes)
{
    return std::malloc(bytes);
}

void FreeMemory(void* block)
{
    std::free(block);
}
