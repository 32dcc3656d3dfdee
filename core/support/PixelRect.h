#pragma once

#include <vector>

// A pixel position, used only as an argument.
struct PixelPoint
{
    int x = 0;
    int y = 0;
};

// Integer rectangle in pixel coordinates; right and bottom are exclusive.
class PixelRect
{
public:
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    PixelRect() = default;
    PixelRect(int left, int top, int right, int bottom)
        : left(left)
        , top(top)
        , right(right)
        , bottom(bottom)
    {
    }
    PixelRect(PixelPoint topLeft, PixelPoint bottomRight)
        : left(topLeft.x)
        , top(topLeft.y)
        , right(bottomRight.x)
        , bottom(bottomRight.y)
    {
    }

    bool operator==(const PixelRect& other) const = default;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return !(left < right && top < bottom); }

    PixelRect Grown(int n) const;
    void Intersect(const PixelRect& other);
    PixelRect Intersected(const PixelRect& other) const;
    PixelRect United(const PixelRect& other) const;
    void Offset(PixelPoint d);
    bool IsInside(const PixelRect& other) const;
    PixelPoint ClampPoint(PixelPoint p) const;
    void DivideRoundingUp(int n);
};

// Cuts rect into exactly n pairwise disjoint pieces of near-equal area and near-square shape that
// cover it (n >= 1). Pieces that are not needed are empty rectangles.
std::vector<PixelRect> SplitIntoTiles(const PixelRect& rect, unsigned n);

// Cuts rect into square tiles of the given edge aligned to its bottom-left corner: the bottom row
// first, left to right, then each row above it.
std::vector<PixelRect> SplitIntoSquareTiles(const PixelRect& rect, int edge);

// a mod b folded into [0, b).
int PositiveModulo(int a, int b);
float PositiveFmod(float a, float b);
