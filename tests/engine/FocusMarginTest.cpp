/*
 * Checks ComputeBlurRadius and ComputeFocusMargin against worked cases and against negative, NaN,
 * infinite and huge inputs. Each case builds a sparse ParameterMap through Map and the fixture's
 * Insert, so keys not listed are absent, and supplies the image rectangle. The blur radius is
 * compared as an exact float and the margin as an exact int.
 */
#include "engine/steps/FocusMargin.h"

#include "core/parameters/FourCharCode.h"
#include "core/parameters/ParameterMap.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

ParameterMap Map(const KeyValues& values)
{
    ParameterMap map;
    Insert(map, values);
    return map;
}

// The image most cases use. The blur and grain sizes in the cases are computed against it.
const PixelRect Image3000x2000(0, 0, 3000, 2000);

TEST(FocusMargin, WorkedExamples)
{
    const struct
    {
        ParameterMap map;
        PixelRect image;
        float radius;
        int margin;
    } cases[] = {
        {Map({{KeyCFbo, 50.0}, {KeyCFbr, 50.0}, {KeyCGau, true}, {KeyCGff, FourCharCode("fiF1")}, {KeyCGsr, 1.0}}),
         Image3000x2000, 12.833334f, 54},
        {Map({{KeyCFbo, 0.0}, {KeyBWpu, 0}, {KeyCFbr, 70.0}, {KeyCGsa, 9.0}}), Image3000x2000, 0.0f, 2},
        {Map({{KeyBWpu, 3}, {KeyCFbr, 5.0}, {KeyCGau, true}, {KeyCGff, FourCharCode("fiF1")}, {KeyCGsr, 1.0}}),
         Image3000x2000, 0.93333334f, 6},
        {Map({{KeyCFbo, 100.0}, {KeyCFbr, 100.0}, {KeyCGau, false}, {KeyCGsa, 1.5}}), PixelRect(0, 0, 4000, 3000),
         175.0f, 702},
        {Map({{KeyCFsa, 10.0}, {KeyCFsr, 25.0}}), Image3000x2000, 0.0f, 9},
        {Map({{KeyIRho, 10.0}, {KeyIRhg, 20.0}}), Image3000x2000, 0.0f, 42},
        {Map({{KeyIRho, 10.0}, {KeyIRhg, 0.1}}), Image3000x2000, 0.0f, 6},
        // An unknown film format sizes the grain as the 24 mm film.
        {Map({{KeyCFbo, 50.0}, {KeyCFbr, 50.0}, {KeyCGau, true}, {KeyCGff, FourCharCode("fiF9")}, {KeyCGsr, 1.0}}),
         Image3000x2000, 12.833334f, 54},
    };
    // EXPECT_EQ on float means the radii such as 12.833334f are the exact float results, not
    // approximations.
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeBlurRadius(c.map, c.image), c.radius);
        EXPECT_EQ(ComputeFocusMargin(c.map, c.image), c.margin);
    }
}

TEST(FocusMargin, HandMadeValuesStaySane)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Negative or undefined radii count as 0; the margin never reaches beyond the image.
    EXPECT_EQ(ComputeBlurRadius(Map({{KeyCFbo, -50.0}, {KeyBWpu, 3}, {KeyCFbr, 100.0}}), Image3000x2000), 0.0f);
    EXPECT_EQ(ComputeBlurRadius(Map({{KeyCFbo, nan}}), Image3000x2000), 0.0f);
    EXPECT_EQ(ComputeFocusMargin(Map({{KeyCFsa, 1.0}, {KeyCFsr, -400.0}}), Image3000x2000), 2);
    // A huge opacity still gives only 3002, two more than the image's 3000-pixel width.
    EXPECT_EQ(ComputeFocusMargin(Map({{KeyCFbo, 1e6}, {KeyCFbr, 100.0}, {KeyCGsa, 1.5}}), Image3000x2000), 3002);
    EXPECT_EQ(ComputeFocusMargin(Map({{KeyIRho, 1.0}, {KeyIRhg, inf}}), Image3000x2000), 2);
}

} // namespace
