#pragma once

#include "engine/noise/VectorPath.h"

// Makes the noise samplers and the steps take their sample-by-sample forms while it lives, the
// samplers as on a processor without AVX2.
class ScalarPath
{
public:
    ScalarPath() { VectorPath::ForceScalarForTesting(true); }
    ~ScalarPath() { VectorPath::ForceScalarForTesting(false); }
    ScalarPath(const ScalarPath&) = delete;
    ScalarPath& operator=(const ScalarPath&) = delete;
};
