#pragma once

// Included by core/image/Image.h; include that header.
#include "core/image/Image.h"
#include "core/image/ImageWalk.h"

// Walks columns left to right, each column top to bottom.
template <typename T>
class Image<T>::TopToBottomLeftToRightIterator final
    : public ImageWalk<T, typename Image<T>::IteratorInterface, WalkOrder::ColumnMajor>
{
public:
    explicit TopToBottomLeftToRightIterator(Image<T>& image)
        : ImageWalk<T, IteratorInterface, WalkOrder::ColumnMajor>(image)
    {
    }
};
