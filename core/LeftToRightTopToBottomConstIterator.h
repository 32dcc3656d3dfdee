/*
 * Read-only row-major walk over an image or a rectangle of it, built on ImageWalk. Start or
 * StartInRect must come first; Next then advances until IsValid turns false, with progress
 * reported once per row.
 */
#pragma once

// Included by core/Image.h; include that header.
#include "core/Image.h"
#include "core/ImageWalk.h"

// Walks rows top to bottom, each row left to right, handing out pixels for reading only.
template <typename T>
class Image<T>::LeftToRightTopToBottomConstIterator final : public Image<T>::ConstIteratorInterface,
                                                            public ImageWalk<T>
{
public:
    explicit LeftToRightTopToBottomConstIterator(const Image<T>& image) : ImageWalk<T>(image) {}

    void Start(ProgressUpdateSink* sink, double start, double end) override
    {
        StartInRect(this->image->Bounds(), sink, start, end);
    }
    void StartInRect(const PixelRect& rect, ProgressUpdateSink* sink, double start, double end) override
    {
        this->Begin(rect, ImageWalk<T>::Order::RowMajor, sink, start, end);
        // The walk's validity is kept in its own flag, false until a Start, and an empty rect
        // leaves it false at once.
        valid = !rect.IsEmpty();
    }
    void Next() override
    {
        this->AdvanceRowMajor();
        // The last row's wrap moves y to rect.bottom, which ends the walk.
        if (this->y >= this->rect.bottom)
            valid = false;
    }
    bool IsValid() const override { return valid; }
    bool IsAtLineStart() const override { return this->x == this->rect.left; }

    const Pixel<T>& CurrentPixel() const { return this->pixel; }

private:
    bool valid = false;
};
