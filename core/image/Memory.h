#pragma once

#include <cstddef>

// Every pixel block and scratch buffer comes from the C heap through these two, but for the blocks
// that a render reuses from tile to tile (MapMemory below).
void* AllocateMemory(size_t bytes);
void FreeMemory(void* block);

// Pixel memory mapped straight from the kernel, for blocks that are kept for reuse and then given
// back as a whole: unmapping returns every page at once, where the C heap may keep a freed block
// resident or lend it to another thread's arena. Large blocks start on a 2 MB boundary, ready for
// AdviseHugePages. MapMemory throws std::bad_alloc; UnmapMemory takes the same bytes.
void* MapMemory(size_t bytes);
void UnmapMemory(void* block, size_t bytes);

// Asks the kernel for 2 MB pages inside the first bytes of a large block: its first touch then
// costs a few page faults instead of thousands. Only whole huge pages inside those bytes are
// advised, so that memory beyond them is only resident where it is touched; the advice changes how
// pages are backed, never what they hold, and a refusal only the speed.
void AdviseHugePages(void* block, size_t bytes);

// Zeroes fresh memory in bands of pages on the worker pool's free threads and this one, so that the
// kernel clears its pages on all cores at once instead of page by page where it is first written.
void TouchInParallel(void* memory, size_t bytes);
