#pragma once

// Resampling kernel code stored in each resize job. Codes outside 0 .. 5 resample nothing.
using ResampleKernelType = int;

namespace ResampleKernel {
constexpr ResampleKernelType Nearest = 0;     // nearest pixel of the destination pixel's centre
constexpr ResampleKernelType Triangle = 1;    // tent widened with the reduction ratio, 4 x 4 taps
constexpr ResampleKernelType Cubic = 2;       // cubic convolution a = -0.5, 4 x 4 taps
constexpr ResampleKernelType WideLanczos = 3; // Lanczos-2 central lobe widened with the ratio, 8 x 8 taps
constexpr ResampleKernelType Lanczos = 4;     // Lanczos-2 central lobe, 8 x 8 taps
constexpr ResampleKernelType IndexTables = 5; // copy when bounds agree, else nearest by rounding
} // namespace ResampleKernel
