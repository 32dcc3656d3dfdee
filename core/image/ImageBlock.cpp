#include "core/image/ImageBlock.h"

#include "core/image/Memory.h"

template <typename T>
void ImageBlock<T>::Release::operator()(void* block) const
{
    FreeMemory(block);
}

template <typename T>
std::shared_ptr<Image<T>> ImageBlock<T>::ImageOver(const PixelLayout& layout, const PixelRect& rect)
{
    if (!handedOut.expired())
        return std::make_shared<Image<T>>(layout, rect);
    const size_t bytes = Image<T>::BlockBytes(layout, rect);
    if (bytes > capacity) {
        block.reset();
        capacity = 0;
        // Headroom for the slightly larger areas of later tiles (a margin on both sides).
        const size_t grown = bytes + bytes / 8;
        block.reset(AllocatePixelBytes(grown));
        capacity = grown;
    }
    auto image = std::make_shared<Image<T>>(layout, rect, block.get());
    handedOut = image;
    return image;
}

template class ImageBlock<unsigned char>;
template class ImageBlock<unsigned short>;
template class ImageBlock<float>;
