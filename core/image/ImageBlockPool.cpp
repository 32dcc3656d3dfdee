#include "core/image/ImageBlockPool.h"

#include "core/image/Memory.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace {

// One block of pixel memory and its size in bytes.
struct Block
{
    void* memory = nullptr;
    size_t capacity = 0;
};

} // namespace

// The free blocks, shared by the pool and every image it has handed out.
template <typename T>
class ImageBlockPool<T>::Blocks
{
public:
    ~Blocks()
    {
        for (const Block& block : free)
            UnmapMemory(block.memory, block.capacity);
    }

    // Takes the smallest free block of at least bytes, else the largest free block, else none.
    Block Take(size_t bytes)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const size_t none = free.size();
        size_t fitting = none;
        size_t largest = none;
        for (size_t i = 0; i < free.size(); ++i) {
            const size_t capacity = free[i].capacity;
            if (capacity >= bytes && (fitting == none || capacity < free[fitting].capacity))
                fitting = i;
            if (largest == none || capacity > free[largest].capacity)
                largest = i;
        }
        const size_t chosen = fitting != none ? fitting : largest;
        if (chosen == none)
            return {};
        const Block block = free[chosen];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(chosen));
        return block;
    }

    // Takes the block back; frees it when the list cannot grow.
    void Give(const Block& block)
    {
        try {
            const std::lock_guard<std::mutex> lock(mutex);
            free.push_back(block);
        } catch (...) {
            UnmapMemory(block.memory, block.capacity);
        }
    }

private:
    std::mutex mutex;
    std::vector<Block> free;
};

namespace {

// Deletes a pooled image and gives its block back.
template <typename T, typename Blocks>
struct GiveBack
{
    std::shared_ptr<Blocks> blocks;
    Block block;

    void operator()(Image<T>* image) const
    {
        delete image;
        blocks->Give(block);
    }
};

} // namespace

template <typename T>
ImageBlockPool<T>::ImageBlockPool()
    : blocks(std::make_shared<Blocks>())
{
}

template <typename T>
ImageBlockPool<T>::~ImageBlockPool() = default;

template <typename T>
std::shared_ptr<Image<T>> ImageBlockPool<T>::ImageOver(const PixelLayout& layout, const PixelRect& rect)
{
    const size_t bytes = Image<T>::BlockBytes(layout, rect);
    Block block = blocks->Take(bytes);
    if (block.capacity < bytes) {
        UnmapMemory(block.memory, block.capacity);
        block = {};
        // Headroom for the slightly larger areas of later tiles (a margin on both sides).
        block.memory = MapMemory(bytes + bytes / 8);
        block.capacity = bytes + bytes / 8;
        AdviseHugePages(block.memory, bytes);
    }
    Image<T>* image = nullptr;
    try {
        image = new Image<T>(layout, rect, block.memory);
    } catch (...) {
        blocks->Give(block);
        throw;
    }
    // Should the control block not be had, the deleter runs at once and the block goes back.
    return std::shared_ptr<Image<T>>(image, GiveBack<T, Blocks> {blocks, block});
}

template <typename T>
std::shared_ptr<Image<T>> PooledImageOver(ImageBlockPool<T>* pool, const PixelLayout& layout, const PixelRect& rect)
{
    return pool ? pool->ImageOver(layout, rect) : std::make_shared<Image<T>>(layout, rect);
}

template class ImageBlockPool<unsigned char>;
template class ImageBlockPool<unsigned short>;
template class ImageBlockPool<float>;
template std::shared_ptr<Image<unsigned char>> PooledImageOver(ImageBlockPool<unsigned char>*, const PixelLayout&,
                                                               const PixelRect&);
template std::shared_ptr<Image<unsigned short>> PooledImageOver(ImageBlockPool<unsigned short>*, const PixelLayout&,
                                                                const PixelRect&);
template std::shared_ptr<Image<float>> PooledImageOver(ImageBlockPool<float>*, const PixelLayout&, const PixelRect&);
