#pragma once

#include "core/resample/ScaleTileData.h"
#include "core/support/QMResult.h"

#include <memory>

namespace ImageResize {

// Map function of a resize run: resamples one job's tile; 0 done, -108 out of memory, -1 any
// other failure (the tile then keeps whatever was written).
template <typename T>
class ScaleTile
{
public:
    QMResult operator()(const std::shared_ptr<ScaleTileData<T>>& job) const;
};

extern template class ScaleTile<unsigned char>;
extern template class ScaleTile<unsigned short>;

} // namespace ImageResize
