#pragma once

#include "curves/CurveSegment.h"

#include <utility>
#include <vector>

using CurvePoints = std::vector<std::pair<float, float>>;

// Appends to `segments` the n - 1 pieces of the natural cubic spline through the n points
// (ascending x). Fewer than two points give no segment.
void FitCubicSpline(const CurvePoints& points, std::vector<CurveSegment>& segments);
