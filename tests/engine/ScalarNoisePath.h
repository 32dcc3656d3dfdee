#pragma once

#include "engine/noise/VectorPath.h"

// Makes the noise samplers take their point-by-point form while it lives, as on a processor
// without AVX2.
class ScalarNoisePath
{
public:
    ScalarNoisePath() { VectorPath::ForceScalarForTesting(true); }
    ~ScalarNoisePath() { VectorPath::ForceScalarForTesting(false); }
    ScalarNoisePath(const ScalarNoisePath&) = delete;
    ScalarNoisePath& operator=(const ScalarNoisePath&) = delete;
};
