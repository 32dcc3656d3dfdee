/*
 * Checks StandaloneHostAdapter's colour services: converting HostColor components between models,
 * the colour picker, and converting a loaded image from its embedded ICC profile to the monitor
 * profile. Test profiles are built with Little CMS. One is a narrow linear RGB profile whose
 * colours map to known sRGB values. The other is a table-based monitor profile whose perceptual
 * table differs from its colorimetric and saturation tables. MonitorColorsTest writes a 2 x 2 TIFF
 * for each conversion, installs the monitor profile, loads the file and reads back the converted
 * pixels. Optionally it also reads an ARGB copy of them.
 */
#include "app/StandaloneHostAdapter.h"
#include "core/host/HostColor.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Components = std::array<int, 4>;

Components Of(const HostColor& colour)
{
    return {colour.components[0], colour.components[1], colour.components[2], colour.components[3]};
}

HostColor Colour(const Components& c)
{
    // Each component is narrowed to int16_t.
    HostColor colour;
    for (int i = 0; i < 4; ++i)
        colour.components[i] = int16_t(c[i]);
    return colour;
}

// A linear RGB profile whose primaries lie inside sRGB's and are not mirror images of each other,
// so its red, green and blue all land at distinct, unclipped sRGB values.
QByteArray NarrowLinearProfile()
{
    // The six numbers are the x, y chromaticities of red, green and blue, all inside sRGB's
    // triangle.
    return LinearRgbProfile({0.55, 0.33, 0.32, 0.50, 0.17, 0.10});
}

using Matrix3 = std::array<double, 9>;

Matrix3 Inverse(const Matrix3& m)
{
    // Holds the adjugate, the transposed cofactors, so dividing each entry by the determinant
    // gives the inverse. The matrix must be non-singular.
    const Matrix3 cofactors {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                             m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                             m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    // Expands along the first row; cofactors[3] and [6] are the cofactors of m[1] and m[2].
    const double determinant = m[0] * cofactors[0] + m[1] * cofactors[3] + m[2] * cofactors[6];
    Matrix3 inverse;
    for (int i = 0; i < 9; ++i)
        inverse[i] = cofactors[i] / determinant;
    return inverse;
}

// From the connection space (XYZ as the library encodes it in 16 bits, 1.0 at 32768 of 65535) to
// linear light with sRGB's primaries, then times gain.
cmsPipeline* LinearSrgbOutput(const Matrix3& xyzToRgb, double gain)
{
    Matrix3 fromEncodedXyz;
    for (int i = 0; i < 9; ++i)
        fromEncodedXyz[i] = xyzToRgb[i] * (65535.0 / 32768.0);
    cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
    // A two-point linear curve ending at gain: 0.8 x 65535 + 0.5 truncates to 52428.
    const cmsUInt16Number ends[2] = {0, cmsUInt16Number(gain * 65535 + 0.5)};
    cmsToneCurve* scaled = cmsBuildTabulatedToneCurve16(nullptr, 2, ends);
    cmsToneCurve* identities[3] = {identity, identity, identity};
    cmsToneCurve* scales[3] = {scaled, scaled, scaled};
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    // The stages run in order: identity curves, then the XYZ-to-RGB matrix, then the gain curves.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, identities));
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocMatrix(nullptr, 3, 3, fromEncodedXyz.data(), nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, scales));
    cmsFreeToneCurve(identity);
    cmsFreeToneCurve(scaled);
    return pipeline;
}

// A table-based monitor with sRGB's primaries and linear response whose perceptual table dims
// everything to 0.8, while its colorimetric and saturation tables do not: only the perceptual
// intent gives the dimmed colours.
QByteArray IntentSensitiveMonitorProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    Matrix3 rgbToXyz;
    for (int column = 0; column < 3; ++column) {
        // The colorant tags are the columns of sRGB's RGB-to-XYZ matrix, written here in row-major
        // order.
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, colorants[column]));
        rgbToXyz[0 + column] = xyz->X;
        rgbToXyz[3 + column] = xyz->Y;
        rgbToXyz[6 + column] = xyz->Z;
    }
    cmsCloseProfile(srgb);
    const Matrix3 xyzToRgb = Inverse(rgbToXyz);

    cmsHPROFILE monitor = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(monitor, 4.3);
    cmsSetDeviceClass(monitor, cmsSigDisplayClass);
    cmsSetColorSpace(monitor, cmsSigRgbData);
    cmsSetPCS(monitor, cmsSigXYZData);
    cmsWriteTag(monitor, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // B-to-A tables 0, 1 and 2 serve the perceptual, relative colorimetric and saturation intents,
    // so only the perceptual one dims.
    const std::pair<cmsTagSignature, double> tables[] = {
        {cmsSigBToA0Tag, 0.8}, {cmsSigBToA1Tag, 1.0}, {cmsSigBToA2Tag, 1.0}};
    for (const auto& [tag, gain] : tables) {
        cmsPipeline* pipeline = LinearSrgbOutput(xyzToRgb, gain);
        cmsWriteTag(monitor, tag, pipeline);
        cmsPipelineFree(pipeline);
    }
    return SavedProfile(monitor);
}

TEST(HostColorServicesTest, ConvertColorBetweenModels)
{
    struct Case
    {
        int from;
        Components in;
        int to;
        // Cases that leave out at 1, 2, 3, 4 are pairs the conversion does not handle.
        Components expected; // out starts as 1, 2, 3, 4
    };
    const int rgb = HostColor::ModelRgb, hsb = HostColor::ModelHsb, cmyk = HostColor::ModelCmyk;
    const int lab = HostColor::ModelLab, gray = HostColor::ModelGray;
    // Grey results fill all four components. CMYK to RGB sets the fourth to 255, and same-model
    // pairs copy all four unchanged.
    const Case cases[] = {
        {rgb, {10, 20, 31, 99}, gray, {20, 20, 20, 20}},
        {rgb, {255, 255, 255, 0}, gray, {255, 255, 255, 255}},
        {cmyk, {255, 255, 255, 255}, rgb, {255, 255, 255, 255}},
        {cmyk, {0, 255, 255, 255}, rgb, {0, 255, 255, 255}},
        {cmyk, {255, 255, 255, 0}, rgb, {0, 0, 0, 255}},
        // c, m, y, k = 155, 205, 55, 25 over 255: 1 - (ink * (1 - k) + k), times 255, truncated.
        {cmyk, {100, 50, 200, 230}, rgb, {90, 45, 180, 255}},
        {hsb, {7, 8, 9, 10}, hsb, {7, 8, 9, 10}},
        {cmyk, {7, 8, 9, 10}, cmyk, {7, 8, 9, 10}},
        {hsb, {7, 8, 9, 10}, rgb, {1, 2, 3, 4}},
        {lab, {7, 8, 9, 10}, rgb, {1, 2, 3, 4}},
        {rgb, {7, 8, 9, 10}, cmyk, {1, 2, 3, 4}},
        {gray, {7, 8, 9, 10}, rgb, {1, 2, 3, 4}},
    };
    StandaloneHostAdapter adapter;
    for (const Case& c : cases) {
        HostColor out = Colour({1, 2, 3, 4});
        adapter.ConvertColor(c.from, Colour(c.in), c.to, out);
        EXPECT_EQ(Of(out), c.expected) << c.from << " -> " << c.to << " from " << c.in[0];
    }
}

TEST(HostColorServicesTest, PickerStartsFromTheFirstThreeComponentsAndReportsRgb)
{
    RecordingPrompts prompts;
    StandaloneHostAdapter adapter;
    int model = HostColor::ModelCmyk;
    HostColor colour = Colour({10, 20, 30, 40});

    // With no chosen colour the picker returns 1 and leaves both model and colour alone.
    EXPECT_EQ(adapter.PickColor(model, colour), 1);
    EXPECT_EQ(model, HostColor::ModelCmyk);
    EXPECT_EQ(Of(colour), (Components {10, 20, 30, 40}));

    prompts.chosenColor = QColor(200, 150, 5);
    // A chosen colour returns 0, switches the model to RGB and overwrites only the first three
    // components; the 40 stays.
    EXPECT_EQ(adapter.PickColor(model, colour), 0);
    EXPECT_EQ(model, HostColor::ModelRgb);
    EXPECT_EQ(Of(colour), (Components {200, 150, 5, 40}));
    // Both calls showed the prompt starting from the first three input components.
    EXPECT_EQ(prompts.events, (QStringList {"color: 10 20 30", "color: 10 20 30"}));
}

// Pure red, pure blue, green and a grey in a 2 x 2 image with padded rows.
class MonitorColorsTest : public ::testing::Test
{
protected:
    // Indexed y * 2 + x: the top row is red then blue, the bottom row green then grey.
    static constexpr int Fixture[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {128, 128, 128}};

    std::vector<std::array<int, 3>> Convert(const QByteArray& embedded, const QByteArray& monitor,
                                            std::vector<unsigned char>* argb = nullptr)
    {
        const QString path = velarix::test::HomeFile("colours.tif");
        WriteRgbTiff(
            path, 2, 2, 8, [](int x, int y, int c) { return uint16_t(Fixture[y * 2 + x][c]); }, embedded);
        adapter.SetMonitorProfileProvider(std::make_shared<FixedMonitorProfile>(monitor));
        adapter.SetFiles({path});
        // Loads the last image in the adapter's list, with the same true flag the single-file
        // tests use before reading WorkingSource.
        EXPECT_TRUE(adapter.LoadImageAt(adapter.GetImageCount() - 1, true));
        Image<unsigned char>& image = *adapter.WorkingSource();
        if (argb)
            argb->assign(16, 0);
        adapter.ConvertToMonitorColors(image, argb ? argb->data() : nullptr);
        std::vector<std::array<int, 3>> pixels;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                pixels.push_back({image.Address(x, y)[0], image.Address(x, y)[1], image.Address(x, y)[2]});
        return pixels;
    }

    static void ExpectNear(const std::vector<std::array<int, 3>>& actual,
                           const std::vector<std::array<int, 3>>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(actual[i][c] - expected[i][c]), 1) << "pixel " << i << " channel " << c;
    }

    static std::vector<std::array<int, 3>> Unchanged()
    {
        return {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {128, 128, 128}};
    }

    // The narrow profile's colours in sRGB, worked out from its primaries: linear RGB to XYZ to
    // linear sRGB, then the sRGB curve.
    static std::vector<std::array<int, 3>> NarrowInSrgb()
    {
        // The grey of 128 stays neutral and becomes the sRGB encoding of 0.502, which is 188.
        return {{220, 65, 65}, {52, 67, 231}, {137, 242, 108}, {188, 188, 188}};
    }

    StandaloneHostAdapter adapter;
};

TEST_F(MonitorColorsTest, EmbeddedProfileIsConvertedToTheMonitorProfile)
{
    // An empty monitor profile acts as sRGB.
    ExpectNear(Convert(NarrowLinearProfile(), QByteArray()), NarrowInSrgb());
    // The same profile on both sides changes nothing.
    ExpectNear(Convert(NarrowLinearProfile(), NarrowLinearProfile()), Unchanged());
    // An image without a profile is sRGB.
    ExpectNear(Convert(QByteArray(), QByteArray()), Unchanged());
}

TEST_F(MonitorColorsTest, MonitorTableOfThePerceptualIntentIsUsed)
{
    // sRGB decoded to linear light, times the perceptual table's 0.8: 255 gives 204, 128 gives
    // 0.2158605 x 0.8 x 255 = 44.04. The colorimetric and saturation tables would give 255 and 55.
    ExpectNear(Convert(QByteArray(), IntentSensitiveMonitorProfile()),
               {{204, 0, 0}, {0, 0, 204}, {0, 204, 0}, {44, 44, 44}});
}

TEST_F(MonitorColorsTest, ForcedSrgbIsReadAtEveryCall)
{
    // With the setting on, the narrow monitor profile is replaced by sRGB, so matching profiles
    // still change the colours. Turning it off in the next step shows the setting is read on each
    // conversion.
    QSettings().setValue("Force sRGB Default Color Space", true);
    ExpectNear(Convert(NarrowLinearProfile(), NarrowLinearProfile()), NarrowInSrgb());
    QSettings().setValue("Force sRGB Default Color Space", false);
    ExpectNear(Convert(NarrowLinearProfile(), NarrowLinearProfile()), Unchanged());
}

TEST_F(MonitorColorsTest, UnusableProfilesLeaveThePixels)
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    const QByteArray grey = SavedProfile(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    cmsFreeToneCurve(linear);
    // Unreadable embedded bytes, and a grey monitor profile for an RGB image, must both leave
    // every sample exactly as loaded.
    EXPECT_EQ(Convert(QByteArray("not a profile at all"), QByteArray()), Unchanged());
    EXPECT_EQ(Convert(NarrowLinearProfile(), grey), Unchanged());
}

TEST_F(MonitorColorsTest, OutputBufferReceivesOpaqueArgbPixels)
{
    std::vector<unsigned char> argb;
    // With an output buffer the image keeps its samples, and the converted colours appear only in
    // the buffer.
    EXPECT_EQ(Convert(NarrowLinearProfile(), QByteArray(), &argb), Unchanged());
    // Blue, green, red, alpha per pixel; pixel 0 is the narrow red (220, 65, 65).
    EXPECT_NEAR(argb[2], 220, 1);
    EXPECT_NEAR(argb[0], 65, 1);
    EXPECT_EQ(argb[3], 255);
    // Pixel 1 is the narrow blue, (52, 67, 231): blue at byte 4, red at byte 6.
    EXPECT_NEAR(argb[4], 231, 1);
    EXPECT_NEAR(argb[6], 52, 1);
}

} // namespace
