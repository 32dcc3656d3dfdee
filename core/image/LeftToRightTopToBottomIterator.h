#pragma once

// Included by core/image/Image.h; include that header.
#include "core/image/Image.h"
#include "core/image/ImageWalk.h"

// Walks rows top to bottom, each row left to right.
template <typename T>
class Image<T>::LeftToRightTopToBottomIterator final
    : public ImageWalk<T, typename Image<T>::IteratorInterface, WalkOrder::RowMajor>
{
public:
    explicit LeftToRightTopToBottomIterator(Image<T>& image)
        : ImageWalk<T, IteratorInterface, WalkOrder::RowMajor>(image)
    {
    }
};
