#pragma once

#include "core/image/ResampleKernelType.h"
#include "core/support/PixelRect.h"

#include <vector>

// Number of entries of a kernel table; entry i samples the kernel at distance i * D / 9999 with
// D = 2 for the 4-tap kernels and D = 4 for the 8-tap ones.
constexpr int ResampleKernelTableSize = 10000;

// How far the tent and the wide lobe are stretched when the destination is smaller than the
// source: 1 when the reduction ratio times 0.9 is below 1, else that product, at most 2.
float ResampleStretch(const PixelRect& sourceRect, const PixelRect& destinationRect);

// The kernel table of a filtered code (1 to 4) for resampling sourceRect to destinationRect;
// all zeros for the other codes.
std::vector<float> BuildResampleKernelTable(ResampleKernelType code, const PixelRect& sourceRect,
                                            const PixelRect& destinationRect);
