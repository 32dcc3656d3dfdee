/*
 * Clears the SSE flush-to-zero and denormals-are-zero bits of the calling thread. On x86-64
 * processors with AVX it also issues vzeroupper, and the processor is probed for AVX only on the
 * first call.
 */
#include "core/support/FloatingPointMode.h"

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
bool HasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

// Compiled for AVX; called only where the processor has it.
__attribute__((target("avx"))) void ZeroUpperHalves()
{
    _mm256_zeroupper();
}
#endif

} // namespace

void PrepareWorkerFloatingPoint()
{
#if defined(__SSE__)
    constexpr unsigned flushToZero = 0x8000;
    constexpr unsigned denormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() & ~(flushToZero | denormalsAreZero));
#endif
#if defined(__x86_64__)
    static const bool avx = HasAvx();
    if (avx)
        ZeroUpperHalves();
#endif
}
