/*
 * Writable row-major walk over an image or a rectangle of it, built on ImageWalk. Start or
 * StartInRect comes first, then Next until IsValid is false; progress is reported once per row.
 */
#pragma once

// Included by core/Image.h; include that header.
#include "core/Image.h"
#include "core/ImageWalk.h"

// Walks rows top to bottom, each row left to right.
template <typename T>
class Image<T>::LeftToRightTopToBottomIterator final : public Image<T>::IteratorInterface, public ImageWalk<T>
{
public:
    explicit LeftToRightTopToBottomIterator(Image<T>& image) : ImageWalk<T>(image) {}

    void Start(ProgressUpdateSink* sink, double start, double end) override
    {
        StartInRect(this->image->Bounds(), sink, start, end);
    }
    void StartInRect(const PixelRect& rect, ProgressUpdateSink* sink, double start, double end) override
    {
        this->Begin(rect, ImageWalk<T>::Order::RowMajor, sink, start, end);
    }
    void Next() override { this->AdvanceRowMajor(); }
    // For an empty rect, Begin sets y to rect.bottom, so the walk is invalid at once.
    bool IsValid() const override { return this->y < this->rect.bottom; }
    // True at the first pixel of each row.
    bool IsAtLineStart() const override { return this->x == this->rect.left; }

    Pixel<T>& CurrentPixel() { return this->pixel; }
};
