#pragma once

#include "core/image/Image.h"

#include <cstddef>
#include <memory>

// One pixel block kept for images that follow one another, such as a render's tiles: every image
// handed out lies at the start of the block, which grows only when an image needs more bytes.
// Reusing the block spares the page faults of fresh memory on every tile. While the image handed
// out last is still held elsewhere, the next one gets a block of its own.
template <typename T>
class ImageBlock
{
public:
    ImageBlock() = default;
    ~ImageBlock();
    ImageBlock(const ImageBlock&) = delete;
    ImageBlock& operator=(const ImageBlock&) = delete;

    // An image with layout over rect, its samples left as the block holds them; throws
    // std::bad_alloc when the memory cannot be had.
    std::shared_ptr<Image<T>> ImageOver(const PixelLayout& layout, const PixelRect& rect);

    // Grows the block to at least bytes and touches every page of new memory from the pool's
    // threads at once; throws std::bad_alloc when the memory cannot be had.
    void Reserve(size_t bytes);

private:
    // Replaces the block by one of bytes with 2 MB pages over its first used bytes.
    void Allocate(size_t bytes, size_t used);

    void* block = nullptr; // mapped from the kernel, so that freeing it gives every page back
    size_t capacity = 0;
    std::weak_ptr<Image<T>> handedOut;
};
