#include "core/image/ImageBlock.h"

#include <gtest/gtest.h>

namespace {

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);

TEST(ImageBlock, LaysOutLikeAnAllocatedImageAndOwnsNothing)
{
    ImageBlock<unsigned short> block;
    const PixelRect rect(5, 2, 10, 6);
    const auto image = block.ImageOver(Rgb, rect);
    const Image<unsigned short> allocated(Rgb, rect);
    EXPECT_EQ(image->Bounds(), rect);
    EXPECT_EQ(image->buffer.rowBytes, allocated.buffer.rowBytes);
    EXPECT_EQ(image->buffer.pixelBytes, allocated.buffer.pixelBytes);
    EXPECT_EQ(image->rowStep, allocated.rowStep);
    EXPECT_FALSE(image->buffer.ownsData);
    EXPECT_EQ(Image<unsigned short>::BlockBytes(Rgb, rect), 4u * 32u); // 5 x 6 bytes padded to 32, 4 rows
}

TEST(ImageBlock, ReusesItsBlockOnlyAfterTheLastImageIsReleased)
{
    ImageBlock<unsigned char> block;
    const void* first = block.ImageOver(Rgb, PixelRect(0, 0, 8, 8))->Data();

    // Same size, then smaller at another place: the same block.
    EXPECT_EQ(block.ImageOver(Rgb, PixelRect(8, 0, 16, 8))->Data(), first);
    EXPECT_EQ(block.ImageOver(Rgb, PixelRect(16, 0, 20, 3))->Data(), first);

    // While an image is held, the next one gets memory of its own.
    const auto held = block.ImageOver(Rgb, PixelRect(0, 0, 8, 8));
    const auto other = block.ImageOver(Rgb, PixelRect(0, 8, 8, 16));
    EXPECT_NE(other->Data(), held->Data());
    EXPECT_TRUE(other->buffer.ownsData);
    held->Data()[0] = 7;
    other->Data()[0] = 9;
    EXPECT_EQ(held->Data()[0], 7);
}

TEST(ImageBlock, GrowsForALargerImage)
{
    ImageBlock<float> block;
    block.ImageOver(Rgb, PixelRect(0, 0, 2, 2));
    const auto large = block.ImageOver(Rgb, PixelRect(0, 0, 300, 200));
    float* last = large->Address(299, 199);
    last[2] = 1.5f; // the last sample lies inside the block (checked by the sanitizers)
    EXPECT_EQ(large->Address(299, 199)[2], 1.5f);
}

TEST(ImageBlock, AReservedBlockTakesImagesUpToItsSizeWithoutGrowing)
{
    ImageBlock<unsigned short> block;
    const PixelRect large(0, 0, 1500, 1000); // several pieces for the pool's threads to touch
    const size_t bytes = Image<unsigned short>::BlockBytes(Rgb, large);
    block.Reserve(bytes);
    auto first = block.ImageOver(Rgb, PixelRect(0, 0, 10, 10));
    const unsigned short* start = first->Address(0, 0);
    EXPECT_EQ(first->Address(9, 9)[2], 0); // touched memory reads as zeros
    first.reset();

    auto whole = block.ImageOver(Rgb, large);
    EXPECT_EQ(whole->Address(0, 0), start);
    EXPECT_EQ(whole->Address(1499, 999)[2], 0);
    whole.reset();

    block.Reserve(bytes / 2); // a smaller reservation keeps the block
    EXPECT_EQ(block.ImageOver(Rgb, large)->Address(0, 0), start);
}

} // namespace
