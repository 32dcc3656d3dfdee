/*
 * Tests ImageBlockPool, which hands out images laid over blocks it keeps, with the images not
 * owning their memory. A block goes back to the pool once the last image over it is released. A
 * request takes the smallest free block that holds it, else grows the largest free block, else
 * gets a new block. Images keep their memory valid after the pool is gone, and threads running at
 * once never receive the same block.
 */
#include "core/image/ImageBlockPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);

TEST(ImageBlockPool, LendsABlockAgainOnceItsImageIsReleased)
{
    ImageBlockPool<float> pool;
    auto first = pool.ImageOver(Rgb, PixelRect(0, 0, 40, 30));
    const void* block = first->Data();
    EXPECT_FALSE(first->buffer.ownsData);
    // The row stride matches an image allocated the ordinary way for the same rectangle, so pooled
    // images lay out identically.
    EXPECT_EQ(first->buffer.rowBytes, Image<float>(Rgb, PixelRect(0, 0, 40, 30)).buffer.rowBytes);

    // While held, the next image gets a block of its own; afterwards, the same block.
    const auto second = pool.ImageOver(Rgb, PixelRect(0, 0, 40, 30));
    EXPECT_NE(second->Data(), block);
    first.reset();
    // A smaller rectangle at another origin reuses the freed block; only its size decides.
    EXPECT_EQ(pool.ImageOver(Rgb, PixelRect(5, 5, 30, 20))->Data(), block);
}

TEST(ImageBlockPool, TakesTheSmallestBlockThatHoldsTheImageElseGrowsTheLargest)
{
    ImageBlockPool<float> pool;
    auto small = pool.ImageOver(Rgb, PixelRect(0, 0, 10, 10));
    auto large = pool.ImageOver(Rgb, PixelRect(0, 0, 100, 100));
    const void* smallBlock = small->Data();
    const void* largeBlock = large->Data();
    small.reset();
    large.reset();

    auto fitsSmall = pool.ImageOver(Rgb, PixelRect(0, 0, 8, 8));
    EXPECT_EQ(fitsSmall->Data(), smallBlock);
    auto fitsLarge = pool.ImageOver(Rgb, PixelRect(0, 0, 50, 50));
    EXPECT_EQ(fitsLarge->Data(), largeBlock);
    fitsSmall.reset();
    fitsLarge.reset();

    // Larger than both: the larger block grows, the smaller stays free.
    auto grown = pool.ImageOver(Rgb, PixelRect(0, 0, 300, 200));
    // Writing the last sample of the last pixel shows the grown block covers all 300 x 200 RGB
    // pixels.
    grown->Address(299, 199)[2] = 1.5f; // the last sample lies inside the block
    EXPECT_EQ(grown->Address(299, 199)[2], 1.5f);
    auto other = pool.ImageOver(Rgb, PixelRect(0, 0, 10, 10));
    EXPECT_EQ(other->Data(), smallBlock);
    auto third = pool.ImageOver(Rgb, PixelRect(0, 0, 10, 10));
    // With the grown and the small block both in use, the third request gets a block of its own.
    EXPECT_NE(third->Data(), grown->Data());
    EXPECT_NE(third->Data(), other->Data());
}

TEST(ImageBlockPool, AnImageOutlivesItsPool)
{
    std::shared_ptr<Image<unsigned short>> image;
    {
        ImageBlockPool<unsigned short> pool;
        // The pool is destroyed while this image still holds its block; the write below must still
        // land in valid memory.
        image = pool.ImageOver(Rgb, PixelRect(0, 0, 600, 400));
    }
    image->Address(599, 399)[2] = 7;
    EXPECT_EQ(image->Address(599, 399)[2], 7);
}

TEST(ImageBlockPool, ThreadsNeverShareABlock)
{
    ImageBlockPool<float> pool;
    constexpr int Threads = 8;
    std::atomic<int> clashes = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&pool, &clashes, t] {
            for (int round = 0; round < 200; ++round) {
                // Edges from 8 to 71 vary by thread and round, so blocks are reused, outgrown and
                // grown while threads compete.
                const int edge = 8 + (t * 7 + round * 13) % 64;
                const auto image = pool.ImageOver(Rgb, PixelRect(0, 0, edge, edge));
                float* first = image->Address(0, 0);
                float* last = image->Address(edge - 1, edge - 1);
                first[0] = last[2] = static_cast<float>(t);
                std::this_thread::yield();
                // The yield lets other threads run; had they shared this block, one of their
                // writes would have replaced these values.
                if (first[0] != static_cast<float>(t) || last[2] != static_cast<float>(t))
                    ++clashes;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(clashes, 0);
}

} // namespace
