#pragma once

#include "core/image/Image.h"

#include <memory>

// Pixel blocks that the images of one render borrow and give back, shared by the threads that
// render it: an image takes the smallest free block that holds it, else the largest free block
// grown to fit, else a new one, and its block returns to the pool when the image's last holder
// lets it go. The tiles of a render thus reuse the same few blocks, which spares the page faults
// of fresh memory, and every block is sized by the images of this render alone. The blocks are
// mapped from the kernel and unmapped with the pool, or with the last image when images outlive
// it, so that all their memory is given back when the render ends.
template <typename T>
class ImageBlockPool
{
public:
    ImageBlockPool();
    ~ImageBlockPool();
    ImageBlockPool(const ImageBlockPool&) = delete;
    ImageBlockPool& operator=(const ImageBlockPool&) = delete;

    // An image with layout over rect in a block of the pool, its samples left as the block holds
    // them. Safe from any thread; throws std::bad_alloc when the memory cannot be had.
    std::shared_ptr<Image<T>> ImageOver(const PixelLayout& layout, const PixelRect& rect);

private:
    class Blocks;
    std::shared_ptr<Blocks> blocks;
};

// An image with layout over rect in a block of pool, or in fresh memory when pool is null.
template <typename T>
std::shared_ptr<Image<T>> PooledImageOver(ImageBlockPool<T>* pool, const PixelLayout& layout, const PixelRect& rect);
