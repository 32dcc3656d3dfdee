#pragma once

#include "core/support/PixelRect.h"
#include "core/support/ProgressUpdateSink.h"

// The operations of every image iterator. Next does not test validity: test IsValid before each
// use of the current pixel.
class ImageWalkInterface
{
public:
    virtual ~ImageWalkInterface() = default;

    // Begins a walk of the image's bounds; progress runs from start to end on sink (may be null).
    virtual void Start(ProgressUpdateSink* sink, double start, double end) = 0;
    // Begins a walk of rect, which must lie inside the image.
    virtual void StartInRect(const PixelRect& rect, ProgressUpdateSink* sink, double start, double end) = 0;
    virtual void Next() = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsAtLineStart() const = 0;
};
