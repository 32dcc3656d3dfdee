#pragma once

#include "core/support/RandomGenerator.h"

#include <utility>

// Fills the size entries of a lattice's permutation with 0 .. size - 1 and those of its hash table
// with i mod hashBase, then shuffles both with the same draws of a generator seeded with seed: for
// i from 0 up, entry i of each table is exchanged with entry NextBelow(size).
template <typename Permuted, typename Hashed>
void ShuffleLattice(Permuted* permutation, Hashed* hash, int size, int hashBase, int seed)
{
    for (int i = 0; i < size; ++i) {
        permutation[i] = static_cast<Permuted>(i);
        hash[i] = static_cast<Hashed>(i % hashBase);
    }
    RandomGenerator shuffle(seed);
    for (int i = 0; i < size; ++i) {
        const int j = shuffle.NextBelow(size);
        std::swap(permutation[i], permutation[j]);
        std::swap(hash[i], hash[j]);
    }
}
