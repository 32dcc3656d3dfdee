/*
 * With SSE, clears the mask's bits in the control/status register and keeps all other bits;
 * without SSE it does nothing.
 */
#include "core/FloatingPointMode.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

void ClearFlushToZero()
{
#if defined(__SSE__)
    constexpr unsigned flushToZeroAndDenormalsAreZero = 0x8040;
    _mm_setcsr(_mm_getcsr() & ~flushToZeroAndDenormalsAreZero);
#endif
}
