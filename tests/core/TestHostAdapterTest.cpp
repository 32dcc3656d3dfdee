/*
 * Checks the test host's colour conversion against a table of model pairs, with each input and
 * expected result given as four int16 components. Convert presets the output to a marker, so a
 * pair the adapter does not convert shows up as untouched output rather than as zeros.
 */
#include "tests/support/host/TestHostAdapter.h"
#include "core/host/HostColor.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Components = std::array<int, 4>;

// Components are narrowed to int16_t on the way in. The default marker {-1, -1, -1, -1} stays in
// the result whenever ConvertColor writes nothing.
Components Convert(int from, Components in, int to, Components before = {-1, -1, -1, -1})
{
    TestHostAdapter host(1, 1, 1, 3);
    HostColor source;
    HostColor out;
    for (int i = 0; i < 4; ++i) {
        source.components[i] = static_cast<int16_t>(in[i]);
        out.components[i] = static_cast<int16_t>(before[i]);
    }
    host.ConvertColor(from, source, to, out);
    return {out.components[0], out.components[1], out.components[2], out.components[3]};
}

TEST(TestHostAdapter, ConvertsColoursLikeTheStandaloneProgram)
{
    struct Case
    {
        int from;
        Components in;
        int to;
        Components expected;
    };
    // The last three pairs expect the marker, so HSB to RGB, Lab to RGB and RGB to CMYK leave the
    // output untouched, while Lab to Lab copies it as it is.
    const Case cases[] = {
        {HostColor::ModelRgb, {10, 20, 31, 0}, HostColor::ModelGray, {20, 20, 20, 20}},
        {HostColor::ModelRgb, {255, 255, 255, 0}, HostColor::ModelGray, {255, 255, 255, 255}},
        {HostColor::ModelCmyk, {255, 255, 255, 255}, HostColor::ModelRgb, {255, 255, 255, 255}},
        {HostColor::ModelCmyk, {0, 255, 255, 255}, HostColor::ModelRgb, {0, 255, 255, 255}},
        {HostColor::ModelCmyk, {255, 255, 255, 0}, HostColor::ModelRgb, {0, 0, 0, 255}},
        // (255 - 100) / 255 as cyan over k = 0.2: 1 - (0.6078 * 0.8 + 0.2) = 0.3137, times 255 = 80
        {HostColor::ModelCmyk, {100, 255, 255, 204}, HostColor::ModelRgb, {80, 204, 204, 255}},
        {HostColor::ModelLab, {1, 2, 3, 4}, HostColor::ModelLab, {1, 2, 3, 4}},
        {HostColor::ModelHsb, {1, 2, 3, 4}, HostColor::ModelRgb, {-1, -1, -1, -1}},
        {HostColor::ModelLab, {1, 2, 3, 4}, HostColor::ModelRgb, {-1, -1, -1, -1}},
        {HostColor::ModelRgb, {1, 2, 3, 4}, HostColor::ModelCmyk, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.from, c.in, c.to), c.expected) << c.from << " to " << c.to;
}

} // namespace
