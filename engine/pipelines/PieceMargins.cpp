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

} // namespace

PieceMargins::PieceMargins(const PixelRect& tile, std::vector<PixelRect> pieces, std::vector<PixelRect> working)
    : working(std::move(working))
    , copies(pieces.size())
    , states(pieces.size(), State::Waiting)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].IsEmpty())
            this->working[i] = PixelRect();
        parts.push_back(PartOf(tile, pieces[i], this->working[i]));
        copies[i].resize(pieces.size());
    }
    shared = PartsCoverWorkingRects();
}

// True when the parts do not overlap and together cover every working rectangle.
bool PieceMargins::PartsCoverWorkingRects() const
{
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j)
            if (!parts[i].Intersected(parts[j]).IsEmpty())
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

void PieceMargins::Fill(size_t i, Image<float>& image, const std::function<void(Image<float>&, bool)>& compute)
{
    if (!shared || image.Bounds() != working[i]) {
        compute(image, true);
        return;
    }
    Start(i);
    try {
        if (!parts[i].IsEmpty()) {
            Image<float> own(image, parts[i]);
            compute(own, true);
        }
        HandOn(i, image);
    } catch (...) {
        Fail(i);
        throw;
    }
    for (size_t j = 0; j < parts.size(); ++j) {
        const PixelRect rest = working[i].Intersected(parts[j]);
        if (j == i || rest.IsEmpty())
            continue;
        if (AwaitPart(j)) {
            CopyImageRect(image, *copies[j][i], rest);
            continue;
        }
        Image<float> view(image, rest);
        compute(view, false);
    }
}

void PieceMargins::Start(size_t i)
{
    const std::lock_guard lock(mutex);
    states[i] = State::Running;
}

void PieceMargins::HandOn(size_t i, const Image<float>& image)
{
    for (size_t k = 0; k < parts.size(); ++k) {
        const PixelRect needed = working[k].Intersected(parts[i]);
        if (k == i || needed.IsEmpty())
            continue;
        copies[i][k] = std::make_unique<Image<float>>(image.Layout(), needed);
        CopyImageRect(*copies[i][k], image, needed);
    }
    const std::lock_guard lock(mutex);
    states[i] = State::HandedOn;
    changed.notify_all();
}

void PieceMargins::Fail(size_t i)
{
    const std::lock_guard lock(mutex);
    states[i] = State::Failed;
    changed.notify_all();
}

bool PieceMargins::AwaitPart(size_t j)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return states[j] != State::Running; });
    return states[j] == State::HandedOn;
}
