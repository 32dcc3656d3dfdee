#pragma once

#include "core/image/Image.h"

#include <memory>

// The float images of a film task that one pool thread keeps from tile to tile: the working image
// and the focus steps' scratch image.
enum class ThreadImage
{
    Working,
    Scratch,
};

// An image with layout over rect in this thread's block for which: the block stays with the thread
// from tile to tile and render to render (freed with the thread), so a tile's image needs neither
// new memory nor first touches. Its samples are left as the block holds them: every step writes a
// sample before it reads it. While the thread's last image for which is still held, a new one gets
// a block of its own.
std::shared_ptr<Image<float>> ThreadImageOver(ThreadImage which, const PixelLayout& layout, const PixelRect& rect);
