#pragma once

// Readies the calling pool thread's floating-point state for pixel work. A thread starts with the
// state of the thread that created it; this switches flush-to-zero and denormals-are-zero off, and
// marks the upper halves of the vector registers unused (vzeroupper) where the processor has AVX.
// While those halves count as in use, the steps' SSE code runs many times slower wherever it calls
// the maths library's AVX code (powf), until some AVX code happens to clear them.
void PrepareWorkerFloatingPoint();
