#include "app/ApplicationMain.h"
#include "app/StandaloneHostAdapter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "platform/ImageIO.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using Rgb16 = std::array<uint16_t, 3>;

// A 16-bit file loaded into the adapter and one Color Film run over it.
class HostFinalRender : public ::testing::Test
{
protected:
    void Load(int width, int height, const std::function<uint16_t(int x, int y, int c)>& sample)
    {
        const QString path = velarix::test::HomeFile("render16.tif");
        WriteRgbTiff(path, width, height, 16, sample);
        adapter.SetFiles({path});
        ASSERT_TRUE(adapter.LoadImageAt(0, false));
        run.reset(CreateGeneralFilter(&adapter, 1), DeleteGeneralFilter);
        ASSERT_TRUE(run);
    }

    // The result buffer, which must have the loaded image's geometry.
    const QMImageBuffer& Result()
    {
        const auto& result = adapter.ImageFile()->result;
        if (!result)
            throw std::runtime_error("the render made no result buffer");
        EXPECT_EQ(result->bounds, adapter.LoadedImage()->bounds);
        EXPECT_EQ(result->bytesPerChannel, 2);
        return *result;
    }

    static Rgb16 PixelAt(const QMImageBuffer& image, int x, int y)
    {
        Rgb16 pixel;
        std::memcpy(pixel.data(), static_cast<const char*>(image.data) + y * image.rowBytes + x * 6, 6);
        return pixel;
    }

    StandaloneHostAdapter adapter;
    std::shared_ptr<IGeneralFilter> run;
};

// With its neutral settings the filter gives the loaded pixels back unchanged in the result
// buffer the batch saves.
TEST_F(HostFinalRender, NeutralColorFilmLeavesSixteenBitPixelsAsTheyWere)
{
    Load(37, 23, [](int x, int y, int c) { return uint16_t((x * 1771 + y * 911 + c * 20011) % 65536); });

    EXPECT_EQ(run->Render(), 0);

    const QMImageBuffer& loaded = *adapter.LoadedImage();
    const QMImageBuffer& result = Result();
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const char*>(result.data) + y * result.rowBytes,
                              static_cast<const char*>(loaded.data) + y * loaded.rowBytes, 37 * 6),
                  0)
            << "row " << y;
}

// The filter colour at full density, without preserving brightness, is the only active step:
// each sample held as t (0 to 32768) becomes t x 2^-15 x f / 255, where f is the colour's
// component, and is written back as (int)(value x 32768). The file's v is held as
// floor((v x 32768 + 32768) / 65535).
TEST_F(HostFinalRender, FilterColourStepReachesTheResultAtSixteenBits)
{
    struct Case
    {
        Rgb16 file;
        Rgb16 result;
    };
    const Case cases[] = {
        {{65535, 65535, 65535}, {32768, 16448, 8224}}, {{40000, 20000, 10000}, {20000, 5019, 1254}},
        {{1234, 50000, 30000}, {617, 12549, 3764}},    {{30000, 30000, 30000}, {15000, 7529, 3764}},
        {{0, 65535, 12345}, {0, 16448, 1549}},         {{50000, 40000, 60000}, {25000, 10039, 7529}},
    };
    Load(3, 2, [&](int x, int y, int c) { return cases[y * 3 + x].file[c]; });
    ParameterMap parameters;
    parameters.insert(KeyCFfc, QStringLiteral("RGB: 255 128 64 "));
    parameters.insert(KeyCFfd, 100);
    parameters.insert(KeyCFpb, false);
    ASSERT_EQ(run->SetParameters(parameters), 0);

    EXPECT_EQ(run->Render(), 0);

    const QMImageBuffer& result = Result();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PixelAt(result, i % 3, i / 3), cases[i].result) << "pixel " << i;
}

} // namespace
