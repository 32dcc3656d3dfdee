/*
 * Implements the generator on a single int state that Step keeps within 1..2^31-2; every drawing
 * method calls Step first, then scales or reduces the new state.
 */
#include "core/support/RandomGenerator.h"

#include "core/support/PixelRect.h"

#include <cstdint>
#include <ctime>

namespace {
constexpr int Modulus = 2147483647;
constexpr float TwoToMinus31 = 0x1p-31f;

int CalendarSeconds()
{
    return static_cast<int>(static_cast<std::uint32_t>(std::time(nullptr)));
}
} // namespace

RandomGenerator::RandomGenerator(int seed)
    : state(PositiveModulo(seed, Modulus - 1) + 1)
{
    Step();
}

RandomGenerator::RandomGenerator()
    : RandomGenerator(CalendarSeconds())
{
}

int RandomGenerator::TimeSeed()
{
    // The clock-seeded generator has already stepped once, so this is that stepped state.
    return RandomGenerator().state;
}

// Schrage's method: 16807 * s mod (2^31 - 1) without overflowing 32 bits.
void RandomGenerator::Step()
{
    state = 16807 * (state % 127773) - 2836 * (state / 127773);
    if (state <= 0)
        state += Modulus;
}

int RandomGenerator::NextBelow(int n)
{
    Step();
    return n > 0 ? state % n : 0;
}

int RandomGenerator::NextInRange(int a, int b)
{
    Step();
    if (b <= a)
        return a;
    // The span may exceed the int range.
    const std::int64_t span = std::int64_t(b) - a;
    // The state is positive, so with a span of 10 a state of 23 gives a + 3.
    return static_cast<int>(a + state % span);
}

double RandomGenerator::NextDouble(double x)
{
    Step();
    return state / 2147483647.0 * x;
}

float RandomGenerator::NextFloat()
{
    Step();
    return static_cast<float>(state) * TwoToMinus31;
}

float RandomGenerator::NextFloatScaled(float x)
{
    return NextFloat() * x;
}

float RandomGenerator::NextFloatInRange(float a, float b)
{
    return NextFloat() * (b - a) + a;
}
