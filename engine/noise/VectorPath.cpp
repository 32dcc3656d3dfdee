#include "engine/noise/VectorPath.h"

namespace {

// Set before main; samplers run during static initialisation would take the point-by-point form.
bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace

const bool VectorPath::avx2 = HasAvx2();
std::atomic<bool> VectorPath::forceScalar {false};

void VectorPath::ForceScalarForTesting(bool force)
{
    forceScalar.store(force, std::memory_order_relaxed);
}
