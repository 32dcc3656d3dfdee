/*
 * Writable column-major walk built on ImageWalk. After Start or StartInRect, Next goes down each
 * column and then right; progress is reported once per column.
 */
#pragma once

// Included by core/Image.h; include that header.
#include "core/Image.h"
#include "core/ImageWalk.h"

// Walks columns left to right, each column top to bottom.
template <typename T>
class Image<T>::TopToBottomLeftToRightIterator final : public Image<T>::IteratorInterface, public ImageWalk<T>
{
public:
    explicit TopToBottomLeftToRightIterator(Image<T>& image) : ImageWalk<T>(image) {}

    void Start(ProgressUpdateSink* sink, double start, double end) override
    {
        StartInRect(this->image->Bounds(), sink, start, end);
    }
    void StartInRect(const PixelRect& rect, ProgressUpdateSink* sink, double start, double end) override
    {
        this->Begin(rect, ImageWalk<T>::Order::ColumnMajor, sink, start, end);
    }
    void Next() override { this->AdvanceColumnMajor(); }
    // Column-major walks end when x reaches rect.right; for an empty rect Begin already sets x
    // there.
    bool IsValid() const override { return this->x < this->rect.right; }
    // True at the top pixel of each column.
    bool IsAtLineStart() const override { return this->y == this->rect.top; }

    Pixel<T>& CurrentPixel() { return this->pixel; }
};
