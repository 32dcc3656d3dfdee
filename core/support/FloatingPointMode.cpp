#include "core/support/FloatingPointMode.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

void KeepDenormals()
{
#if defined(__SSE__)
    constexpr unsigned flushToZero = 0x8000;
    constexpr unsigned denormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() & ~(flushToZero | denormalsAreZero));
#endif
}
