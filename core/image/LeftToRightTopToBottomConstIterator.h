#pragma once

// Included by core/image/Image.h; include that header.
#include "core/image/Image.h"
#include "core/image/ImageWalk.h"

// Walks rows top to bottom, each row left to right, handing out pixels for reading only.
template <typename T>
class Image<T>::LeftToRightTopToBottomConstIterator final
    : public ImageWalk<T, typename Image<T>::ConstIteratorInterface, WalkOrder::RowMajor>
{
public:
    explicit LeftToRightTopToBottomConstIterator(const Image<T>& image)
        : ImageWalk<T, ConstIteratorInterface, WalkOrder::RowMajor>(image)
    {
    }
};
