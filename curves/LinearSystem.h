#pragma once

#include <cstddef>
#include <vector>

// Dense square system of linear equations in single precision, solved in place by Gaussian
// elimination with partial pivoting. A new system is all zero.
class LinearSystem
{
public:
    explicit LinearSystem(int size);

    int Size() const { return size; }
    float& Coefficient(int row, int column) { return coefficients[static_cast<std::size_t>(row) * size + column]; }
    float Coefficient(int row, int column) const { return coefficients[static_cast<std::size_t>(row) * size + column]; }
    float& RightHandSide(int row) { return rightHandSides[row]; }
    float RightHandSide(int row) const { return rightHandSides[row]; }

    // Reduces the system; afterwards right-hand side j holds variable j. Returns false, with the
    // system left as far as the elimination got, when a pivot is below 1e-10.
    bool Solve();

private:
    int FindPivotRow(int column) const;
    void SwapRows(int first, int second);
    void NormalizeRow(int row);
    void EliminateBelow(int row);
    void SubstituteBack();

    int size;
    std::vector<float> coefficients;
    std::vector<float> rightHandSides;
};
