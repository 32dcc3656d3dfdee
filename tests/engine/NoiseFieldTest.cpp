/*
 * Pins NoiseField, FBMField and ColorGrainField samples to exact single-precision values at chosen
 * points. It also checks the lattice period, clamping to the limit, wrap over a tiny area, octave
 * amplitudes and seed dependence. MakeField returns a freshly initialized FBMField; calling
 * NoiseField::Sample on it explicitly selects the single-octave sample, so single-octave and
 * fractal results are tested apart. Only the colour grain reference allows a tolerance, for the
 * last bit of sin and cos.
 */
#include "engine/noise/NoiseField.h"
#include "engine/noise/ColorGrainField.h"
#include "engine/noise/FBMField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Expected values were worked out independently with a single-precision reference of the lattice
// formulas.
std::unique_ptr<FBMField> MakeField(int seed, float limit, float cell, float scale, bool quintic)
{
    auto field = std::make_unique<FBMField>();
    field->Initialize(0, 0, 256, false, seed, limit, cell, scale, quintic);
    return field;
}

TEST(NoiseField, SamplesMatchTheReference)
{
    const auto field = MakeField(12345, 1.0f, 8.0f, 1.0f, true);
    const struct
    {
        int x, y;
        float expected;
    } cases[] = {{0, 0, 0.24980543553829193f},
                 {3, 5, 0.3177814781665802f},
                 {-7, 11, 0.026418406516313553f},
                 {100, 37, 0.1509125828742981f},
                 {4096 * 8 + 3, 5, 0.3177814781665802f}}; // the lattice repeats every 4096 cells
    for (const auto& c : cases) {
        // Integer and float point overloads are both sampled, and at whole coordinates they must
        // agree exactly.
        EXPECT_EQ(field->NoiseField::Sample(PixelPoint {c.x, c.y}), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(field->NoiseField::Sample(NoisePoint {float(c.x), float(c.y)}), c.expected);
    }
    const int periods[2] = {1, 1};
    // NoiseAt with explicit periods is checked at a fractional, negative point, which the
    // PixelPoint overload cannot reach.
    EXPECT_EQ(field->NoiseAt(NoisePoint {3.5f, -0.5f}, periods), -0.284824937582016f);

    // Cubic fade, limit 0.5, 20-pixel cells and scale 2.
    const auto cubic = MakeField(7, 0.5f, 20.0f, 2.0f, false);
    EXPECT_EQ(cubic->NoiseField::Sample(PixelPoint {1, 2}), 0.0391923226416111f);
    EXPECT_EQ(cubic->NoiseField::Sample(PixelPoint {-33, 17}), -0.104130819439888f);
}

TEST(NoiseField, ClampedAndZeroLimit)
{
    // With limit 0.05, Sample must stay within ±0.05 over an 80×80 block while SampleUnclamped
    // exceeds it somewhere, so the bound must come from clamping and the check cannot pass
    // vacuously.
    const auto field = MakeField(99, 0.05f, 3.0f, 1.0f, true);
    bool exceeded = false;
    for (int y = -40; y < 40; ++y) {
        for (int x = -40; x < 40; ++x) {
            const float clamped = field->NoiseField::Sample(PixelPoint {x, y});
            EXPECT_LE(clamped, 0.05f);
            EXPECT_GE(clamped, -0.05f);
            const float raw = field->SampleUnclamped(PixelPoint {x, y});
            exceeded = exceeded || raw > 0.05f || raw < -0.05f;
        }
    }
    EXPECT_TRUE(exceeded);

    // A zero limit zeroes even the unclamped value, so the limit scales the noise as well as
    // bounding it.
    const auto flat = MakeField(99, 0.0f, 3.0f, 1.0f, true);
    for (int x = -10; x < 10; ++x)
        EXPECT_EQ(flat->SampleUnclamped(PixelPoint {x, x + 3}), 0.0f);
}

TEST(NoiseField, WrapOnATinyAreaRepeatsEveryCell)
{
    FBMField field;
    // Wrap over a 2×2 area: points 2 pixels apart in x and 4 in y must sample the same value.
    field.Initialize(2, 2, 256, true, 5, 1.0f, 10.0f, 1.0f, true);
    // Width 2 over a 10-pixel cell gives one period of 2 pixels.
    EXPECT_EQ(field.NoiseField::Sample(NoisePoint {0.5f, 0.25f}), field.NoiseField::Sample(NoisePoint {2.5f, 4.25f}));
}

TEST(FBMField, OctavesAndSamples)
{
    auto field = MakeField(12345, 1.0f, 8.0f, 1.0f, true);
    // Ratio 0.5 gives five octaves; amplitude[0] / amplitude[4] = 0.68645 / 0.04290 = 16 = 2^4, so
    // each octave has half the previous amplitude.
    field->SetOctaves(0.5f);
    EXPECT_EQ(field->Octaves().count, 5);
    EXPECT_EQ(field->Octaves().amplitude[0], 0.6864516139030457f);
    EXPECT_EQ(field->Octaves().amplitude[4], 0.04290322586894035f);

    const int xs[4] = {0, 3, -7, 100};
    const int ys[4] = {0, 5, 11, 37};
    const float expected[4] = {0.18069785833358765f, 0.12577351927757263f, 0.10559536516666412f, -0.18975359201431274f};
    float out[4];
    // Sample4 takes four points as parallel x and y arrays and writes one fractal value for each.
    field->Sample4(xs, ys, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    // Ratio 0.3 gives three octaves; amplitude[0] / amplitude[2] ≈ 11.1 ≈ 1 / 0.3², so each octave
    // is scaled by the ratio.
    field->SetOctaves(0.3f);
    EXPECT_EQ(field->Octaves().count, 3);
    EXPECT_EQ(field->Octaves().amplitude[0], 0.956834614276886f);
    EXPECT_EQ(field->Octaves().amplitude[2], 0.08611511439085007f);
}

TEST(ColorGrainField, SameSeedSameNoiseOtherSeedOtherNoise)
{
    ColorGrainField a(42);
    a.Initialize(2.0f, 2.0f, 1.0f, 42, 0.5f, 1.0f, 0);
    ColorGrainField b(42);
    b.Initialize(2.0f, 2.0f, 1.0f, 42, 0.5f, 1.0f, 0);
    ColorGrainField c(43);
    c.Initialize(2.0f, 2.0f, 1.0f, 43, 0.5f, 1.0f, 0);
    EXPECT_EQ(a.Octaves().count, 5);
    // FrequencyX comes out as 1 / 2.0 = 0.5 for these arguments.
    EXPECT_EQ(a.FrequencyX(), 0.5f);

    // The same seed twice must agree at every point; seed 43 only has to differ from 42 at some
    // point.
    bool differs = false;
    for (float x = -3.3f; x < 3.0f; x += 0.7f) {
        float oa[3], ob[3], oc[3];
        a.Sample3(NoisePoint {x, 1.7f * x}, oa);
        b.Sample3(NoisePoint {x, 1.7f * x}, ob);
        c.Sample3(NoisePoint {x, 1.7f * x}, oc);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(oa[k], ob[k]);
            differs = differs || oa[k] != oc[k];
        }
    }
    EXPECT_TRUE(differs);
}

TEST(ColorGrainField, SamplesMatchTheReference)
{
    ColorGrainField field(42);
    field.Initialize(2.0f, 2.0f, 1.0f, 42, 0.5f, 1.0f, 0);
    const struct
    {
        float x, y, expected[3];
    } cases[] = {{0.3f, 1.7f, {-0.11662231385707855f, 0.38106095790863037f, 0.5104787349700928f}},
                 {-5.25f, 3.5f, {-0.2884153723716736f, -0.08419978618621826f, -0.4189014136791229f}}};
    for (const auto& c : cases) {
        float out[3];
        field.Sample3(NoisePoint {c.x, c.y}, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(out[k], c.expected[k]) << c.x << " " << k; // sin and cos may differ in the last bit
    }
}

} // namespace

namespace {

// Coordinates far outside any image (from hand-made settings) stay defined behaviour.
TEST(NoiseFields, HugeCoordinatesAreSafe)
{
    // Coordinates beyond the int range and near the float limit must not break lattice indexing.
    // The single-octave value must still stay within the limit of 1, and Sample3 only has to
    // return.
    const auto field = MakeField(3, 1.0f, 1.0f, 1.0f, true);
    ColorGrainField grain(3);
    grain.Initialize(1.0f, 1.0f, 1.0f, 3, 0.5f, 1.0f, 0);
    // 2147483520 is the largest float below 2^31.
    for (const float v : {3e9f, -3e9f, 1e30f, 2147483520.0f}) {
        EXPECT_LE(std::abs(field->NoiseField::Sample(NoisePoint {v, v})), 1.0f);
        float out[3];
        grain.Sample3(NoisePoint {v, -v}, out);
    }
}

} // namespace
