#pragma once

// A position for the noise fields, in pixels or in lattice units.
struct NoisePoint
{
    float x = 0.0f;
    float y = 0.0f;
};
