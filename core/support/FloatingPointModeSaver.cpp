/*
 * Captures the SSE control register when constructed and writes it back when destroyed; without
 * SSE it does nothing.
 */
#include "core/support/FloatingPointModeSaver.h"

#if defined(__SSE__)
#include <immintrin.h>
#endif

FloatingPointModeSaver::FloatingPointModeSaver()
{
#if defined(__SSE__)
    control = _mm_getcsr();
#endif
}

FloatingPointModeSaver::~FloatingPointModeSaver()
{
#if defined(__SSE__)
    _mm_setcsr(control);
#endif
}
