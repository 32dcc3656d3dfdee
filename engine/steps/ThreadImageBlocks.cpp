/*
 * Hands out images from two blocks per thread, picked by the enum's value: Working is 0 and
 * Scratch is 1.
 */
#include "engine/steps/ThreadImageBlocks.h"

#include "core/image/ImageBlock.h"

std::shared_ptr<Image<float>> ThreadImageOver(ThreadImage which, const PixelLayout& layout, const PixelRect& rect)
{
    thread_local ImageBlock<float> blocks[2];
    return blocks[static_cast<int>(which)].ImageOver(layout, rect);
}
