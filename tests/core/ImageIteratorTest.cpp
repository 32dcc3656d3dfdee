/*
 * Tests the image iterators: the row-major one in writable and const form and the column-major
 * one, each walking a sub-rectangle. Record drives any iterator through StartInRect, IsValid and
 * Next, collecting each position, whether it began a line, and whether the current pixel pointed
 * at the image's own address for that position. Progress goes to a RecordingSink once per finished
 * line, splitting the start-to-end range evenly over the lines. Further tests cover empty
 * rectangles, restarting after an empty walk, and writing through the current pixel.
 */
#include "RecordingSink.h"
#include "core/image/Image.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Positions = std::vector<std::pair<int, int>>;

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
// Right and bottom are exclusive: this covers x 2 to 4 and y 1 to 2.
const PixelRect Walked(2, 1, 5, 3); // 3 x 2 inside the image below
const PixelRect ImageBounds(0, 0, 6, 4);

struct Walk
{
    Positions positions;
    std::vector<bool> lineStarts;
    bool pointersMatch = true;
};

// Walks rect and records every position, whether it was a line start and whether the current
// pixel stood on the image's address of that position.
template <typename Iterator, typename T>
Walk Record(Iterator& it, const Image<T>& image, const PixelRect& rect, ProgressUpdateSink* sink, double start,
            double end)
{
    Walk walk;
    for (it.StartInRect(rect, sink, start, end); it.IsValid(); it.Next()) {
        walk.positions.emplace_back(it.X(), it.Y());
        walk.lineStarts.push_back(it.IsAtLineStart());
        // Stays true only if every pixel's samples sit at the image's own address for that
        // position.
        walk.pointersMatch = walk.pointersMatch && it.CurrentPixel().Samples() == image.Address(it.X(), it.Y());
    }
    return walk;
}

// A typed suite, so the row-major test runs once for each sample type below.
template <typename T>
class RowMajorIterator : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(RowMajorIterator, SampleTypes);

template <typename Iterator, typename T>
void ExpectRowMajorWalk(const Image<T>& image, Iterator& it)
{
    RecordingSink sink;
    const Walk walk = Record(it, image, Walked, &sink, 0.0, 1.0);
    EXPECT_EQ(walk.positions, (Positions {{2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}, {4, 2}}));
    EXPECT_EQ(walk.lineStarts, (std::vector<bool> {true, false, false, true, false, false}));
    EXPECT_TRUE(walk.pointersMatch);
    // Two rows over the range 0 to 1 give one report per row: 0.5, then 1.0.
    EXPECT_EQ(sink.values, (std::vector<double> {0.5, 1.0}));
}

TYPED_TEST(RowMajorIterator, WalksRowsAndReportsEachRow)
{
    Image<TypeParam> image(Rgb, ImageBounds);
    typename Image<TypeParam>::LeftToRightTopToBottomIterator it(image);
    ExpectRowMajorWalk(image, it);
    typename Image<TypeParam>::LeftToRightTopToBottomConstIterator constIt(image);
    ExpectRowMajorWalk(image, constIt);
}

TEST(ColumnMajorIterator, WalksColumnsAndReportsEachColumn)
{
    Image<float> image(Rgb, ImageBounds);
    RecordingSink sink;
    Image<float>::TopToBottomLeftToRightIterator it(image);
    const Walk walk = Record(it, image, Walked, &sink, 0.0, 1.0);
    EXPECT_EQ(walk.positions, (Positions {{2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}));
    // In a column-major walk a line starts at the top of each column, here every second pixel.
    EXPECT_EQ(walk.lineStarts, (std::vector<bool> {true, false, true, false, true, false}));
    EXPECT_TRUE(walk.pointersMatch);
    ASSERT_EQ(sink.values.size(), 3u);
    EXPECT_DOUBLE_EQ(sink.values[0], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(sink.values[1], 2.0 / 3.0);
    EXPECT_EQ(sink.values[2], 1.0);
}

TEST(RowMajorIterator, ReportsWithinItsRange)
{
    // A negative origin, 2 wide and 4 tall; Start walks the whole image, 8 pixels.
    Image<unsigned char> image(Rgb, PixelRect(-3, -2, -1, 2)); // 2 x 4
    RecordingSink sink;
    Image<unsigned char>::LeftToRightTopToBottomIterator it(image);
    int pixels = 0;
    for (it.Start(&sink, 0.2, 0.6); it.IsValid(); it.Next())
        ++pixels;
    EXPECT_EQ(pixels, 8);
    // The range 0.2 to 0.6 over 4 rows adds 0.1 per finished row.
    const std::vector<double> expected {0.3, 0.4, 0.5, 0.6};
    ASSERT_EQ(sink.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(sink.values[i], expected[i]);
}

TEST(ImageIterators, EmptyRectanglesEndAtOnceWithoutReports)
{
    Image<float> image(Rgb, ImageBounds);
    const Image<float>& constImage = image;
    RecordingSink sink;
    Image<float>::LeftToRightTopToBottomIterator rows(image);
    Image<float>::LeftToRightTopToBottomConstIterator constRows(constImage);
    Image<float>::TopToBottomLeftToRightIterator columns(image);
    std::vector<Image<float>::IteratorInterface*> writable {&rows, &columns};

    // Zero width, zero height, and a rectangle whose right and bottom lie before its left and top.
    for (const PixelRect& empty : {PixelRect(1, 1, 1, 3), PixelRect(1, 1, 4, 1), PixelRect(4, 3, 1, 1)}) {
        for (Image<float>::IteratorInterface* it : writable) {
            it->StartInRect(empty, &sink, 0.0, 1.0);
            EXPECT_FALSE(it->IsValid());
        }
        constRows.StartInRect(empty, &sink, 0.0, 1.0);
        EXPECT_FALSE(constRows.IsValid());
    }
    // None of the empty walks reported any progress.
    EXPECT_TRUE(sink.values.empty());
}

TEST(ImageIterators, RestartAfterAnEmptyWalk)
{
    const Image<unsigned short> image(Rgb, ImageBounds);
    Image<unsigned short>::LeftToRightTopToBottomConstIterator it(image);
    // A default rectangle walks nothing; the full Start that follows must still cover all 6 x 4 =
    // 24 pixels.
    it.StartInRect(PixelRect(), nullptr, 0.0, 1.0);
    ASSERT_FALSE(it.IsValid());
    int pixels = 0;
    for (it.Start(nullptr, 0.0, 1.0); it.IsValid(); it.Next())
        ++pixels;
    EXPECT_EQ(pixels, 24);
}

TEST(ImageIterators, WriteThroughTheCurrentPixel)
{
    // With this layout the writes put alpha in sample 0 and the first color in sample 1, as the
    // expectations below show.
    Image<unsigned char> image(PixelLayout::Make(0, 3, true, 1, 0), PixelRect(0, 0, 2, 2));
    Image<unsigned char>::LeftToRightTopToBottomIterator it(image);
    int value = 0;
    for (it.Start(nullptr, 0.0, 1.0); it.IsValid(); it.Next()) {
        it.CurrentPixel().Color(0) = static_cast<unsigned char>(++value);
        it.CurrentPixel().Alpha() = 200;
    }
    EXPECT_EQ(image.Address(1, 1)[0], 200);
    // Pixels are numbered 1 to 4 in row order, so (0, 1) gets 3 and (1, 1) gets 4.
    EXPECT_EQ(image.Address(1, 1)[1], 4);
    EXPECT_EQ(image.Address(0, 1)[1], 3);
}

} // namespace
