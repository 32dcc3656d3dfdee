#include "engine/pipelines/PieceMargins.h"

#include "core/image/ImageRectOperations.h"

#include <algorithm>
#include <cstdint>

namespace {

std::int64_t Area(const PixelRect& r)
{
    return r.IsEmpty() ? 0 : std::int64_t(r.Width()) * r.Height();
}

// The piece grown up to the edges of its working rectangle on the sides where it meets the tile's
// edge, within the working rectangle; empty for an empty piece.
PixelRect PartOf(const PixelRect& tile, const PixelRect& piece, const PixelRect& working)
{
    if (piece.IsEmpty())
        return {};
    PixelRect part = piece;
    if (piece.left == tile.left)
        part.left = std::min(part.left, working.left);
    if (piece.top == tile.top)
        part.top = std::min(part.top, working.top);
    if (piece.right == tile.right)
        part.right = std::max(part.right, working.right);
    if (piece.bottom == tile.bottom)
        part.bottom = std::max(part.bottom, working.bottom);
    return part.Intersected(working);
}

// The part without the bands of the margin's width along the piece's sides inside the tile: no
// other piece's working rectangle reaches it, since every other piece lies across one of those
// sides. Empty when the bands cover the part.
PixelRect CoreOf(const PixelRect& tile, const PixelRect& piece, const PixelRect& part, int margin)
{
    PixelRect core = part;
    if (piece.left > tile.left)
        core.left = std::max(core.left, piece.left + margin);
    if (piece.top > tile.top)
        core.top = std::max(core.top, piece.top + margin);
    if (piece.right < tile.right)
        core.right = std::min(core.right, piece.right - margin);
    if (piece.bottom < tile.bottom)
        core.bottom = std::min(core.bottom, piece.bottom - margin);
    return core.IsEmpty() ? PixelRect() : core;
}

// The rectangles of part outside core, which lies inside it: the whole part when core is empty,
// else the bands above and below core across the part and those left and right of it.
std::vector<PixelRect> FrameOf(const PixelRect& part, const PixelRect& core)
{
    if (core.IsEmpty())
        return {part};
    const std::vector<PixelRect> bands = {{part.left, part.top, part.right, core.top},
                                          {part.left, core.bottom, part.right, part.bottom},
                                          {part.left, core.top, core.left, core.bottom},
                                          {core.right, core.top, part.right, core.bottom}};
    std::vector<PixelRect> frame;
    for (const PixelRect& band : bands)
        if (!band.IsEmpty())
            frame.push_back(band);
    return frame;
}

} // namespace

PieceMargins::PieceMargins(const PixelRect& tile, const std::vector<PixelRect>& pieces, std::vector<PixelRect> working,
                           int margin)
    : working(std::move(working))
    , copies(pieces.size())
    , handedOn(new std::atomic<bool>[pieces.size()])
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].IsEmpty())
            this->working[i] = PixelRect();
        parts.push_back(PartOf(tile, pieces[i], this->working[i]));
        cores.push_back(CoreOf(tile, pieces[i], parts[i], margin));
        copies[i].resize(pieces.size());
        handedOn[i] = false;
    }
    shared = PartsCoverWorkingRects();
}

// True when the parts do not overlap and together cover every working rectangle, and no other
// working rectangle reaches into a part's core.
bool PieceMargins::PartsCoverWorkingRects() const
{
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = 0; j < parts.size(); ++j)
            if (j != i && (!parts[i].Intersected(parts[j]).IsEmpty() || !working[i].Intersected(cores[j]).IsEmpty()))
                return false;
    for (const PixelRect& rect : working) {
        std::int64_t covered = 0;
        for (const PixelRect& part : parts)
            covered += Area(rect.Intersected(part));
        if (covered != Area(rect))
            return false;
    }
    return true;
}

void PieceMargins::HandOn(size_t i, Image<float>& image, const Compute& compute)
{
    if (!Shares(i, image) || parts[i].IsEmpty())
        return;
    for (const PixelRect& band : FrameOf(parts[i], cores[i])) {
        Image<float> view(image, band);
        compute(view, false);
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        const PixelRect needed = working[k].Intersected(parts[i]);
        if (k == i || needed.IsEmpty())
            continue;
        copies[i][k] = std::make_unique<Image<float>>(image.Layout(), needed);
        CopyImageRect(*copies[i][k], image, needed);
    }
    handedOn[i].store(true, std::memory_order_release);
}

void PieceMargins::Complete(size_t i, Image<float>& image, const Compute& compute)
{
    if (!Shares(i, image)) {
        compute(image, true);
        return;
    }
    if (!cores[i].IsEmpty()) {
        Image<float> core(image, cores[i]);
        compute(core, true);
    }
    for (size_t j = 0; j < parts.size(); ++j) {
        const PixelRect rest = working[i].Intersected(parts[j]);
        if (j == i || rest.IsEmpty())
            continue;
        if (handedOn[j].load(std::memory_order_acquire)) {
            // This task is the copy's only reader.
            CopyImageRect(image, *copies[j][i], rest);
            copies[j][i].reset();
            continue;
        }
        Image<float> view(image, rest);
        compute(view, false);
    }
}
