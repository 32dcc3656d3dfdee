/*
 * Solves the system in place. For each column, the entry of largest magnitude at or below the
 * diagonal is swapped up as pivot, its row is scaled to a leading 1 and the entries below it are
 * cleared. Back substitution then clears above the diagonal, leaving the solution in the
 * right-hand sides. Coefficients are stored row by row in one vector.
 */
#include "curves/LinearSystem.h"

#include <cmath>
#include <utility>

// A negative size becomes 0; Solve on such a system does nothing and returns true.
LinearSystem::LinearSystem(int size)
    : size(size > 0 ? size : 0)
    , coefficients(static_cast<std::size_t>(this->size) * this->size, 0.0f)
    , rightHandSides(this->size, 0.0f)
{
}

bool LinearSystem::Solve()
{
    for (int i = 0; i < size; ++i) {
        const int pivotRow = FindPivotRow(i);
        // Because the pivot has the largest magnitude in its column, a pivot under 1e-10 means no
        // row below could serve either.
        if (static_cast<double>(std::fabs(Coefficient(pivotRow, i))) < 1e-10) {
            return false;
        }
        if (pivotRow != i) {
            SwapRows(pivotRow, i);
        }
        NormalizeRow(i);
        EliminateBelow(i);
    }
    SubstituteBack();
    return true;
}

// Row with the largest magnitude in the column at or below the diagonal; ties keep the earliest.
int LinearSystem::FindPivotRow(int column) const
{
    int best = column;
    float bestMagnitude = std::fabs(Coefficient(column, column));
    for (int row = column + 1; row < size; ++row) {
        const float magnitude = std::fabs(Coefficient(row, column));
        if (magnitude > bestMagnitude) {
            best = row;
            bestMagnitude = magnitude;
        }
    }
    return best;
}

void LinearSystem::SwapRows(int first, int second)
{
    for (int column = 0; column < size; ++column) {
        std::swap(Coefficient(first, column), Coefficient(second, column));
    }
    std::swap(rightHandSides[first], rightHandSides[second]);
}

void LinearSystem::NormalizeRow(int row)
{
    // Entries left of the diagonal are already zero, so only later columns are scaled, and the
    // diagonal is set to exactly 1.
    const float q = 1.0f / Coefficient(row, row);
    for (int column = row + 1; column < size; ++column) {
        Coefficient(row, column) *= q;
    }
    rightHandSides[row] *= q;
    Coefficient(row, row) = 1.0f;
}

void LinearSystem::EliminateBelow(int row)
{
    for (int j = row + 1; j < size; ++j) {
        const float m = Coefficient(j, row);
        // Most rows of a spline system are already zero below the pivot; subtracting a zero
        // multiple of the pivot row would leave them as they are.
        if (m == 0.0f) {
            continue;
        }
        for (int column = row + 1; column < size; ++column) {
            Coefficient(j, column) = Coefficient(j, column) - Coefficient(row, column) * m;
        }
        rightHandSides[j] = rightHandSides[j] - rightHandSides[row] * m;
        Coefficient(j, row) = 0.0f;
    }
}

void LinearSystem::SubstituteBack()
{
    // With a unit diagonal and zeros below it, the last variable is already final. Its multiple is
    // taken out of every row above, working upward. For size 2 this is r0 -= r1 * c01.
    for (int j = size - 1; j >= 1; --j) {
        for (int k = j - 1; k >= 0; --k) {
            rightHandSides[k] = rightHandSides[k] - rightHandSides[j] * Coefficient(k, j);
            Coefficient(k, j) = 0.0f;
        }
    }
}
