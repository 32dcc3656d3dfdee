#include "core/image/ImageBlock.h"

#include "core/image/Memory.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Pieces of a fresh block that the pool's threads first touch, one each.
constexpr size_t TouchPieceBytes = size_t(2) << 20;

void TouchInParallel(unsigned char* memory, size_t bytes)
{
    std::vector<size_t> starts;
    for (size_t start = 0; start < bytes; start += TouchPieceBytes)
        starts.push_back(start);
    QtConcurrent::blockingMap(starts, [memory, bytes](size_t start) {
        std::memset(memory + start, 0, std::min(TouchPieceBytes, bytes - start));
    });
}

} // namespace

template <typename T>
ImageBlock<T>::~ImageBlock()
{
    UnmapMemory(block, capacity);
}

template <typename T>
std::shared_ptr<Image<T>> ImageBlock<T>::ImageOver(const PixelLayout& layout, const PixelRect& rect)
{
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
    TouchInParallel(static_cast<unsigned char*>(block), bytes);
}

template <typename T>
void ImageBlock<T>::Allocate(size_t bytes, size_t used)
{
    UnmapMemory(block, capacity);
    block = nullptr;
    capacity = 0;
    block = MapMemory(bytes);
    capacity = bytes;
    AdviseHugePages(block, used);
}

template class ImageBlock<unsigned char>;
template class ImageBlock<unsigned short>;
template class ImageBlock<float>;
