#include "engine/noise/VectorPath.h"

#include <atomic>

namespace {

std::atomic<bool> forceScalar {false};

} // namespace

bool VectorPath::Enabled()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && !forceScalar.load(std::memory_order_relaxed);
}

void VectorPath::ForceScalarForTesting(bool force)
{
    forceScalar.store(force, std::memory_order_relaxed);
}
