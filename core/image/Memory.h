#pragma once

#include <cstddef>

// Every pixel block and scratch buffer comes from the C heap through these two.
void* AllocateMemory(size_t bytes);
void FreeMemory(void* block);
