#pragma once

#include "core/Pixel.h"
#include "core/PixelRect.h"
#include "core/ProgressUpdateSink.h"

template <typename T>
class Image;

// Position, current pixel and progress of one walk over a rectangle of an image, shared by the
// iterators of Image. Progress is reported once per completed line.
template <typename T>
class ImageWalk
{
public:
    int X() const { return x; }
    int Y() const { return y; }

protected:
    enum class Order { RowMajor, ColumnMajor };

    explicit ImageWalk(const Image<T>& image) : image(&image), pixel(image.Layout()) {}

    // Begins a walk of rect, which must lie inside the image. An empty rect leaves the walk
    // finished at once and keeps no sink.
    void Begin(const PixelRect& walked, Order order, ProgressUpdateSink* progressSink, double start, double end)
    {
        rect = walked;
        const bool rowMajor = order == Order::RowMajor;
        if (rect.IsEmpty()) {
            x = rowMajor ? rect.left : rect.right;
            y = rowMajor ? rect.bottom : rect.top;
            return;
        }
        x = rect.left;
        y = rect.top;
        pixel.PointAt(image->Address(rect.left, rect.top));
        step = rowMajor ? image->pixelStep : image->rowStep;
        wrap = rowMajor ? image->rowStep - rect.Width() * image->pixelStep
                        : image->pixelStep - rect.Height() * image->rowStep;
        visited = 0;
        total = static_cast<unsigned>(rect.Width()) * static_cast<unsigned>(rect.Height());
        sink = progressSink;
        rangeStart = start;
        rangeEnd = end;
    }

    void AdvanceRowMajor()
    {
        ++x;
        ++visited;
        pixel.PointAt(pixel.Samples() + step);
        if (x < rect.right)
            return;
        x = rect.left;
        ++y;
        pixel.PointAt(pixel.Samples() + wrap);
        ReportProgress();
    }

    void AdvanceColumnMajor()
    {
        ++y;
        ++visited;
        pixel.PointAt(pixel.Samples() + step);
        if (y < rect.bottom)
            return;
        y = rect.top;
        ++x;
        pixel.PointAt(pixel.Samples() + wrap);
        ReportProgress();
    }

    const Image<T>* image;
    PixelRect rect;
    int x = 0;
    int y = 0;
    Pixel<T> pixel;
    unsigned visited = 0;
    unsigned total = 0;
    ProgressUpdateSink* sink = nullptr;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    int step = 0;
    int wrap = 0;

private:
    void ReportProgress()
    {
        if (sink)
            sink->Update(rangeStart + (rangeEnd - rangeStart) * (static_cast<double>(visited) / total));
    }
};
