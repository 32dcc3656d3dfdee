#pragma once

#include "core/support/Pixel.h"
#include "core/support/PixelRect.h"
#include "core/support/ProgressUpdateSink.h"

#include <type_traits>

template <typename T>
class Image;

enum class WalkOrder
{
    RowMajor,    // rows top to bottom, each row left to right
    ColumnMajor, // columns left to right, each column top to bottom
};

// One walk over a rectangle of an image in the given order: position, current pixel and
// progress, reported once per completed line. The iterators of Image are built on it.
template <typename T, typename Interface, WalkOrder Order>
class ImageWalk : public Interface
{
public:
    void Start(ProgressUpdateSink* progressSink, double start, double end) override
    {
        StartInRect(image->Bounds(), progressSink, start, end);
    }

    // An empty rect leaves the walk finished at once and keeps no sink.
    void StartInRect(const PixelRect& walked, ProgressUpdateSink* progressSink, double start, double end) override
    {
        rect = walked;
        if (rect.IsEmpty()) {
            x = RowMajor ? rect.left : rect.right;
            y = RowMajor ? rect.bottom : rect.top;
            return;
        }
        x = rect.left;
        y = rect.top;
        pixel.PointAt(image->Address(rect.left, rect.top));
        step = RowMajor ? image->pixelStep : image->rowStep;
        wrap = RowMajor ? image->rowStep - rect.Width() * image->pixelStep
                        : image->pixelStep - rect.Height() * image->rowStep;
        visited = 0;
        total = static_cast<unsigned>(rect.Width()) * static_cast<unsigned>(rect.Height());
        sink = progressSink;
        rangeStart = start;
        rangeEnd = end;
    }

    void Next() override
    {
        int& inner = RowMajor ? x : y;
        int& outer = RowMajor ? y : x;
        ++inner;
        ++visited;
        pixel.PointAt(pixel.Samples() + step);
        if (inner < (RowMajor ? rect.right : rect.bottom))
            return;
        inner = RowMajor ? rect.left : rect.top;
        ++outer;
        pixel.PointAt(pixel.Samples() + wrap);
        if (sink)
            sink->Update(rangeStart + (rangeEnd - rangeStart) * (static_cast<double>(visited) / total));
    }

    bool IsValid() const override { return RowMajor ? y < rect.bottom : x < rect.right; }
    bool IsAtLineStart() const override { return RowMajor ? x == rect.left : y == rect.top; }

    int X() const { return x; }
    int Y() const { return y; }

    // The current pixel; iterators over the read-only interface hand it out for reading only.
    Pixel<T>& CurrentPixel() requires(!std::is_same_v<Interface, typename Image<T>::ConstIteratorInterface>)
    {
        return pixel;
    }
    const Pixel<T>& CurrentPixel() const { return pixel; }

protected:
    explicit ImageWalk(const Image<T>& walkedImage)
        : image(&walkedImage)
        , pixel(walkedImage.Layout())
    {
    }

private:
    static constexpr bool RowMajor = Order == WalkOrder::RowMajor;

    const Image<T>* image;
    Pixel<T> pixel;
    PixelRect rect;
    int x = 0;
    int y = 0;
    unsigned visited = 0;
    unsigned total = 0;
    ProgressUpdateSink* sink = nullptr;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    int step = 0; // samples from one pixel of a line to the next
    int wrap = 0; // samples from past the end of a line to the start of the next
};
