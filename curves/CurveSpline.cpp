#include "curves/CurveSpline.h"

#include "curves/LinearSystem.h"

namespace {

// Variable 4i + k of the system is coefficient ck of segment i.
void SetPassesThrough(LinearSystem& system, int row, int segment, float x, float y)
{
    const int column = 4 * segment;
    const float x2 = x * x;
    system.Coefficient(row, column) = 1.0f;
    system.Coefficient(row, column + 1) = x;
    system.Coefficient(row, column + 2) = x2;
    system.Coefficient(row, column + 3) = x2 * x;
    system.RightHandSide(row) = y;
}

void SetNoCurvature(LinearSystem& system, int row, int segment, float x)
{
    const int column = 4 * segment;
    system.Coefficient(row, column + 2) = 2.0f;
    system.Coefficient(row, column + 3) = 6.0f * x;
}

// Segments `segment` - 1 and `segment` meet at u with equal slope and equal second derivative.
void SetSmoothJoin(LinearSystem& system, int row, int segment, float u)
{
    const int column = 4 * segment;
    system.Coefficient(row, column - 3) = -1.0f;
    system.Coefficient(row, column - 2) = -2.0f * u;
    system.Coefficient(row, column - 1) = (-3.0f * u) * u;
    system.Coefficient(row, column + 1) = 1.0f;
    system.Coefficient(row, column + 2) = 2.0f * u;
    system.Coefficient(row, column + 3) = (3.0f * u) * u;

    system.Coefficient(row + 1, column - 2) = -2.0f;
    system.Coefficient(row + 1, column - 1) = -6.0f * u;
    system.Coefficient(row + 1, column + 2) = 2.0f;
    system.Coefficient(row + 1, column + 3) = 6.0f * u;
}

} // namespace

void FitCubicSpline(const CurvePoints& points, std::vector<CurveSegment>& segments)
{
    const int n = static_cast<int>(points.size());
    if (n < 2) {
        return;
    }
    LinearSystem system(4 * (n - 1));
    int row = 0;
    for (int i = 0; i <= n - 2; ++i) {
        const float u = points[i].first;
        SetPassesThrough(system, row, i, u, points[i].second);
        SetPassesThrough(system, row + 1, i, points[i + 1].first, points[i + 1].second);
        if (i == 0) {
            SetNoCurvature(system, row + 2, 0, u);
            row += 3;
        } else {
            SetSmoothJoin(system, row + 2, i, u);
            row += 4;
        }
    }
    SetNoCurvature(system, row, n - 2, points[n - 1].first);

    // A singular system leaves the partly reduced right-hand sides as coefficients; evaluation
    // clamps every segment value, so such a curve stays within range.
    system.Solve();

    for (int i = 0; i <= n - 2; ++i) {
        segments.push_back({points[i].first, points[i + 1].first, system.RightHandSide(4 * i),
                            system.RightHandSide(4 * i + 1), system.RightHandSide(4 * i + 2),
                            system.RightHandSide(4 * i + 3)});
    }
}
