#pragma once

// Park-Miller minimal standard generator (multiplier 16807, modulus 2^31 - 1): a given seed gives
// the same sequence on every machine. Every output steps first, then derives its value.
class RandomGenerator
{
public:
    explicit RandomGenerator(int seed);
    // Seeded from the calendar time in seconds.
    RandomGenerator();

    // The state a generator seeded from the clock starts with, as a fresh seed value.
    static int TimeSeed();

    // 0 .. n - 1; n must be positive (0 otherwise).
    int NextBelow(int n);
    // a .. b - 1; b must be greater than a (a otherwise).
    int NextInRange(int a, int b);
    // In (0, x) for positive x.
    double NextDouble(double x);
    // In (0, 1]; single precision.
    float NextFloat();
    float NextFloatScaled(float x);
    float NextFloatInRange(float a, float b);

private:
    void Step();

    int state;
};
