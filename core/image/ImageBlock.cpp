/*
 * Lays each image over one reused mapped block, and a weak pointer to the last one keeps a block
 * still in use from being handed out again.
 */
#include "core/image/ImageBlock.h"

#include "core/image/Memory.h"

template <typename T>
ImageBlock<T>::~ImageBlock()
{
    UnmapMemory(block, capacity);
}

template <typename T>
std::shared_ptr<Image<T>> ImageBlock<T>::ImageOver(const PixelLayout& layout, const PixelRect& rect)
{
    // The previous image is still held, so this one owns fresh memory instead of sharing the
    // block.
    if (!handedOut.expired())
        return std::make_shared<Image<T>>(layout, rect);
    const size_t bytes = Image<T>::BlockBytes(layout, rect);
    if (bytes > capacity) {
        // Headroom for the slightly larger areas of later tiles (a margin on both sides).
        Allocate(bytes + bytes / 8, bytes);
    }
    auto image = std::make_shared<Image<T>>(layout, rect, block);
    handedOut = image;
    return image;
}

template <typename T>
void ImageBlock<T>::Reserve(size_t bytes)
{
    if (bytes <= capacity)
        return;
    Allocate(bytes, bytes);
    TouchInParallel(block, bytes);
}

template <typename T>
void ImageBlock<T>::Allocate(size_t bytes, size_t used)
{
    // Clearing the fields before mapping means that, should MapMemory throw, the object no longer
    // refers to the unmapped block.
    UnmapMemory(block, capacity);
    block = nullptr;
    capacity = 0;
    block = MapMemory(bytes);
    capacity = bytes;
    // For an 8 MB image ImageOver maps 9 MB and advises only the first 8 MB.
    AdviseHugePages(block, used);
}

template class ImageBlock<unsigned char>;
template class ImageBlock<unsigned short>;
template class ImageBlock<float>;
