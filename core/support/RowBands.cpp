#include "core/support/RowBands.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace {

constexpr size_t BandBytes = size_t(1) << 20;
// Rows of fewer bands than this are not worth handing to other threads.
constexpr int LeastBands = 4;

} // namespace

void ForEachRowBand(int top, int bottom, size_t rowBytes, const std::function<void(int, int)>& work)
{
    if (bottom <= top)
        return;
    const int bandRows = static_cast<int>(std::clamp<size_t>(BandBytes / std::max<size_t>(rowBytes, 1), 1, 1 << 20));
    if (bottom - top < LeastBands * bandRows) {
        work(top, bottom);
        return;
    }
    std::vector<int> bandTops;
    for (int y = top; y < bottom; y += std::min(bandRows, bottom - y))
        bandTops.push_back(y);
    QtConcurrent::blockingMap(bandTops, [&](int bandTop) { work(bandTop, std::min(bottom, bandTop + bandRows)); });
}
