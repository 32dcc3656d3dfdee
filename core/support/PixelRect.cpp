/*
 * Arithmetic on pixel rectangles whose right and bottom edges are exclusive, plus splitting a
 * rectangle into pieces. SplitIntoTiles first tries a near-square grid whose leftover cells form a
 * strip that is split recursively. It keeps that result only if it exactly covers the rectangle
 * without overlap, and otherwise falls back to equal strips. For n above 1 it returns n pieces,
 * some of which may be empty.
 */
#include "core/support/PixelRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

PixelRect PixelRect::Grown(int n) const
{
    return PixelRect(left - n, top - n, right + n, bottom + n);
}

void PixelRect::Intersect(const PixelRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Disjoint inputs leave inverted edges, so the rectangle is reset to the default one, giving a
    // single empty value.
    if (IsEmpty())
        *this = PixelRect();
}

PixelRect PixelRect::Intersected(const PixelRect& other) const
{
    PixelRect result = *this;
    result.Intersect(other);
    return result;
}

PixelRect PixelRect::United(const PixelRect& other) const
{
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return PixelRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                     std::max(bottom, other.bottom));
}

void PixelRect::Offset(PixelPoint d)
{
    left += d.x;
    right += d.x;
    top += d.y;
    bottom += d.y;
}

bool PixelRect::IsInside(const PixelRect& other) const
{
    // An empty rectangle counts as inside any other, wherever its coordinates lie.
    return IsEmpty() || (left >= other.left && top >= other.top && right <= other.right && bottom <= other.bottom);
}

PixelPoint PixelRect::ClampPoint(PixelPoint p) const
{
    // Coordinates before the start move to it, and the rest are capped at the last pixel; for
    // example, x = 15 in [0,10) gives 9.
    return PixelPoint {p.x < left ? left : std::min(p.x, right - 1), p.y < top ? top : std::min(p.y, bottom - 1)};
}

void PixelRect::DivideRoundingUp(int n)
{
    // Rounds each non-negative edge up; for example, [3,10) divided by 4 gives [1,3).
    left = (left + n - 1) / n;
    top = (top + n - 1) / n;
    right = (right + n - 1) / n;
    bottom = (bottom + n - 1) / n;
}

namespace {

// How square the cells of a grid of nx columns and ny rows are: 1 for squares, towards 0 as they stretch.
float CellScore(uint32_t width, uint32_t height, uint32_t nx, uint32_t ny)
{
    const float a = static_cast<float>(width) / static_cast<float>(nx);
    const float b = static_cast<float>(height) / static_cast<float>(ny);
    // Shorter cell side over longer; for example, 100x50 as 2x1 cells of 50x50 scores 1, and as a
    // single cell it scores 0.5.
    return a > b ? b / a : a / b;
}

// The near-square grid with a remainder strip that is split again.
std::vector<PixelRect> SplitAsGrid(const PixelRect& rect, unsigned n)
{
    const uint32_t W = static_cast<uint32_t>(rect.right - rect.left);
    const uint32_t H = static_cast<uint32_t>(rect.bottom - rect.top);

    uint32_t nx = 1;
    uint32_t ny = 1;
    // Grows the grid one row or column at a time, trying first whichever gives squarer cells, then
    // the other, and stops when neither fits in n cells. For example, 200x100 with n = 5 ends as 5
    // columns by 1 row.
    for (;;) {
        const float sRow = CellScore(W, H, nx, ny + 1);
        const float sCol = CellScore(W, H, nx + 1, ny);
        uint32_t& preferred = sCol <= sRow ? ny : nx;
        uint32_t& other = sCol <= sRow ? nx : ny;
        if ((preferred + 1) * other <= n)
            ++preferred;
        else if (preferred * (other + 1) <= n)
            ++other;
        else
            break;
    }

    // Cells the grid could not hold go to a strip below it when another row would give squarer
    // cells than another column, and otherwise to a strip on its right.
    const uint32_t rem = n - nx * ny;
    const bool remainderBelow = CellScore(W, H, nx, ny + 1) >= CellScore(W, H, nx + 1, ny);
    // Tiles take about an nth of the area. With the strip below they keep the column width and
    // take area / width as their height, capped at H, which leaves room under the grid; to the
    // right the roles swap.
    const uint32_t area = (W * H) / n;
    uint32_t tw = 0;
    uint32_t th = 0;
    if (remainderBelow) {
        tw = W / nx;
        th = tw == 0 ? 0 : std::min(area / tw, H);
    } else {
        th = H / ny;
        tw = th == 0 ? 0 : std::min(area / th, W);
    }

    std::vector<PixelRect> pieces;
    pieces.reserve(n);
    PixelRect grid;
    for (uint32_t j = 0; j < ny; ++j) {
        for (uint32_t i = 0; i < nx; ++i) {
            const int x = rect.left + static_cast<int>(i * tw);
            const int y = rect.top + static_cast<int>(j * th);
            const PixelRect tile(x, y, std::min(x + static_cast<int>(tw), rect.right),
                                 std::min(y + static_cast<int>(th), rect.bottom));
            pieces.push_back(tile);
            grid = grid.United(tile);
        }
    }

    // Tiles with the largest right and bottom edges form the last column and row; stretching them
    // to the rectangle's edges takes in pixels lost to rounding in W / nx and H / ny.
    int maxRight = pieces.front().right;
    int maxBottom = pieces.front().bottom;
    for (const PixelRect& tile : pieces) {
        maxRight = std::max(maxRight, tile.right);
        maxBottom = std::max(maxBottom, tile.bottom);
    }
    const auto stretchBottomRow = [&] {
        for (PixelRect& tile : pieces)
            if (tile.bottom == maxBottom)
                tile.bottom = rect.bottom;
    };
    const auto stretchRightColumn = [&] {
        for (PixelRect& tile : pieces)
            if (tile.right == maxRight)
                tile.right = rect.right;
    };

    // With no remainder the grid must fill both ways; otherwise it is stretched only along the
    // side that the strip does not cover.
    if (rem == 0) {
        stretchBottomRow();
        stretchRightColumn();
        return pieces;
    }
    PixelRect strip;
    if (remainderBelow) {
        stretchRightColumn();
        strip = PixelRect(rect.left, grid.bottom, rect.right, rect.bottom);
    } else {
        stretchBottomRow();
        strip = PixelRect(grid.right, rect.top, rect.right, rect.bottom);
    }
    // The strip is split into the rem remaining pieces, which brings the total to n.
    for (const PixelRect& piece : SplitIntoTiles(strip, rem))
        pieces.push_back(piece);
    return pieces;
}

int64_t Area(const PixelRect& r)
{
    // The product is 64-bit so that large rectangles do not overflow int.
    return r.IsEmpty() ? 0 : int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
}

// True when the non-empty pieces lie inside rect, do not overlap and cover it.
bool IsPartition(const PixelRect& rect, const std::vector<PixelRect>& pieces)
{
    // With every piece inside and no two overlapping, an equal total area proves full coverage.
    int64_t covered = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].IsEmpty())
            continue;
        if (!pieces[i].IsInside(rect))
            return false;
        for (size_t j = i + 1; j < pieces.size(); ++j)
            if (!pieces[i].Intersected(pieces[j]).IsEmpty())
                return false;
        covered += Area(pieces[i]);
    }
    return covered == Area(rect);
}

// Fallback for rectangles too small for the grid: strips across the longer side, padded with
// empty rectangles.
std::vector<PixelRect> SplitIntoStrips(const PixelRect& rect, unsigned n)
{
    // Only the first min(n, length) entries are filled; for example, a 3-pixel strip split 5 ways
    // gives 3 one-pixel pieces and 2 empty rectangles.
    std::vector<PixelRect> pieces(n);
    if (rect.IsEmpty())
        return pieces;
    const bool columns = rect.Width() >= rect.Height();
    const int length = columns ? rect.Width() : rect.Height();
    const int count = static_cast<int>(std::min<int64_t>(n, length));
    for (int i = 0; i < count; ++i) {
        // Integer boundaries spread the pixels evenly; for example, length 10 split 3 ways gives
        // [0,3), [3,6) and [6,10).
        const int from = static_cast<int>(int64_t(length) * i / count);
        const int to = static_cast<int>(int64_t(length) * (i + 1) / count);
        pieces[i] = columns ? PixelRect(rect.left + from, rect.top, rect.left + to, rect.bottom)
                            : PixelRect(rect.left, rect.top + from, rect.right, rect.top + to);
    }
    return pieces;
}

} // namespace

std::vector<PixelRect> SplitIntoTiles(const PixelRect& rect, unsigned n)
{
    if (n <= 1)
        return {rect};
    if (rect.IsEmpty())
        return std::vector<PixelRect>(n);
    std::vector<PixelRect> pieces = SplitAsGrid(rect, n);
    // Any grid result that does not exactly cover the rectangle, as with rectangles too small for
    // the grid, is replaced by strips.
    if (!IsPartition(rect, pieces))
        pieces = SplitIntoStrips(rect, n);
    return pieces;
}

std::vector<PixelRect> SplitIntoSquareTiles(const PixelRect& rect, int edge)
{
    std::vector<PixelRect> tiles;
    if (rect.IsEmpty() || edge < 1)
        return tiles;
    // Counts round up, and Intersected clips the edge tiles; for example, a width of 10 with edge
    // 4 gives 3 columns, the last 2 pixels wide.
    const int rows = (rect.Height() + edge - 1) / edge;
    const int columns = (rect.Width() + edge - 1) / edge;
    const int count = rows * columns;
    tiles.reserve(count);
    // Tiles start at the bottom-left and run left to right, each new row one edge above the last.
    PixelRect candidate(rect.left, rect.bottom - edge, rect.left + edge, rect.bottom);
    for (int i = 0; i < count; ++i) {
        const PixelRect tile = candidate.Intersected(rect);
        tiles.push_back(tile);
        if (tile.right < rect.right)
            candidate = PixelRect(tile.right, tile.top, tile.right + edge, tile.bottom);
        else
            candidate = PixelRect(rect.left, tile.top - edge, rect.left + edge, tile.top);
    }
    return tiles;
}

int PositiveModulo(int a, int b)
{
    // In C++ the remainder keeps the dividend's sign, so -3 % 5 gives -3, which becomes 2 here for
    // positive b.
    const int r = a % b;
    return r < 0 ? r + b : r;
}

float PositiveFmod(float a, float b)
{
    float r = std::fmod(a, b);
    if (r < 0)
        r = b + r;
    // When r is a tiny negative value, b + r rounds to b itself; this second fmod folds that to 0.
    return std::fmod(r, b);
}
