/*
 * Runs ApplyFocusWithBlurRadius on a 5 x 4 float tile holding a fixed pattern and checks the
 * resulting samples, the alpha kind and the progress each sink records. FocusTest owns the
 * parameter map, an abort tester that never aborts, and the blur and sharpen sinks, and its
 * constructor points the render context at them. Each test then sets parameters and context fields
 * before calling Run. SharpenTest adds fixed sharpen settings on top. Sample lists are compared
 * through ExpectSamples, pixel by pixel in row order.
 */
#include "engine/steps/Focus.h"

#include "core/parameters/ParameterMap.h"
#include "core/render/RenderAbortException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/core/RecordingSink.h"
#include "tests/engine/FloatImageSamples.h"
#include "tests/engine/TestAbortTester.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Right and bottom are exclusive, as the Pattern loops show.
const PixelRect Tile(10, 20, 15, 24); // 5 x 4
// Used as the context's image bounds. The sharpen sigma is derived from its two sides.
const PixelRect HostImage(0, 0, 4000, 2000);

// Sample k of the pixel i, j from the tile's corner: ((7i + 13j + 5k) mod 11) / 10; alpha
// ((i + 2j) mod 5) / 4, so that some pixels are fully transparent.
std::unique_ptr<Image<float>> Pattern(int channels, bool hasAlpha)
{
    auto image = std::make_unique<Image<float>>(PixelLayout::Make(channels == 1 ? 4 : 0, channels, hasAlpha), Tile);
    for (int y = Tile.top; y < Tile.bottom; ++y) {
        for (int x = Tile.left; x < Tile.right; ++x) {
            const int i = x - Tile.left, j = y - Tile.top;
            // Address points at the pixel's first sample, and alpha follows the colour samples at
            // index channels.
            float* p = image->Address(x, y);
            for (int k = 0; k < channels; ++k)
                p[k] = static_cast<float>((i * 7 + j * 13 + k * 5) % 11 / 10.0);
            if (hasAlpha)
                p[channels] = static_cast<float>((i + 2 * j) % 5 / 4.0);
        }
    }
    return image;
}

class FocusTest : public ::testing::Test
{
protected:
    FocusTest()
    {
        context.parameters = &parameters;
        context.abortTester = &never;
        context.imageBounds = HostImage;
    }

    // blurRadius defaults to 0, which the sharpen tests rely on. colorImage chooses between colour
    // and grey handling.
    void Run(Image<float>& image, bool colorImage, float blurRadius = 0.0f)
    {
        ApplyFocusWithBlurRadius(context, blurRadius, &blurSink, &sharpenSink, image, colorImage);
    }

    ParameterMap parameters;
    TestAbortTester never;
    RenderContext<unsigned short> context;
    RecordingSink blurSink;
    RecordingSink sharpenSink;
};

TEST_F(FocusTest, NeutralSettingsLeaveEvenTransparentColourAlone)
{
    struct Case
    {
        double opacity, push, sharpen;
    };
    // The last case: a push of -3 takes 0.6 from an opacity of 50%, which clamps at 0.
    for (const Case c : {Case {0, 0, 0}, Case {50, -3, 0}, Case {0, 0, -5}}) {
        parameters[KeyCFbo] = c.opacity;
        parameters[KeyBWpu] = c.push;
        parameters[KeyCFsa] = c.sharpen;
        auto pattern = Pattern(3, true);
        Image<float>& image = *pattern;
        const std::vector<float> original = TileSamples(image);

        // A radius of 20 is passed, yet the opacity, push and sharpen settings call for no change,
        // so nothing runs.
        Run(image, true, 20.0f);

        EXPECT_EQ(TileSamples(image), original);
        EXPECT_EQ(image.alphaKind, 1);
        // An empty blur sink shows that no blur pass ran, not merely that the blur had no visible
        // effect.
        EXPECT_TRUE(blurSink.values.empty());
    }
}

TEST_F(FocusTest, LensFalloffBlursTheEdgesMoreThanTheCentreAtPreviewScale)
{
    parameters[KeyCFbo] = 80;
    parameters[KeyCFlb] = 60;
    context.scale = 2.0; // blur radius 3 gives sigma 1.5
    // The selection is slightly larger than the tile. The lens falloff is measured from its
    // centre.
    context.selectionBoundsAtRenderScale = PixelRect(9, 19, 17, 26);
    auto pattern = Pattern(3, false);
    Image<float>& image = *pattern;

    Run(image, true, 3.0f);

    // Lens factors from 1 at the left edge down to 0.057 near the centre (12.5, 22).
    ExpectSamples(image,
                  {0.231904954f, 0.491310298f, 0.725069165f, 0.475082606f, 0.385338247f, 0.599988759f, 0.440236509f,
                   0.567273557f, 0.435471088f, 0.718576491f, 0.391609907f, 0.658907413f, 0.618048966f, 0.217330366f,
                   0.535923064f, 0.316839457f, 0.548164904f, 0.453647196f, 0.618873298f, 0.416076869f, 0.641415238f,
                   0.500771224f, 0.820568144f, 0.439508349f, 0.260790765f, 0.547627568f, 0.178202763f, 0.678648531f,
                   0.298811585f, 0.590365946f, 0.404159278f, 0.565514743f, 0.443905145f, 0.224019483f, 0.494648457f,
                   0.747485399f, 0.690816522f, 0.118555218f, 0.594910979f, 0.31005004f,  0.786838174f, 0.212017581f,
                   0.769452393f, 0.430362791f, 0.678378284f, 0.491881013f, 0.30228886f,  0.463593453f, 0.362576395f,
                   0.551143944f, 0.314075708f, 0.757793784f, 0.374881744f, 0.676993489f, 0.490519524f, 0.845240772f,
                   0.400005072f, 0.299920231f, 0.566786945f, 0.206674293f});
    // The blur reports progress. Sharpening is off, so its sink stays empty.
    EXPECT_FALSE(blurSink.values.empty());
    EXPECT_TRUE(sharpenSink.values.empty());
}

TEST_F(FocusTest, PushAloneBlursWithTheSmallestSigmaAroundPremultipliedAlpha)
{
    parameters[KeyBWpu] = 3; // blur weight 0.6
    context.scale = 4.0;     // radius 0.5 gives sigma 0.125, raised to 0.35
    auto pattern = Pattern(3, true);
    Image<float>& image = *pattern;

    Run(image, true, 0.5f);

    // Transparent pixels lose their colour to the premultiplication and keep alpha 0.
    ExpectSamples(image,
                  {0.0f,         0.0f,           0.0f,         0.0f,  0.7114048f,   0.121905826f,  0.609445393f, 0.25f,
                   0.318800628f, 0.802033305f,   0.217860878f, 0.5f,  0.980714798f, 0.39373517f,   0.881667852f, 0.75f,
                   0.598908246f, 0.00625623809f, 0.500132918f, 1.0f,  0.214745775f, 0.701269567f,  0.114295915f, 0.5f,
                   0.875253677f, 0.306092888f,   0.776859939f, 0.75f, 0.490374744f, 0.967727244f,  0.392784089f, 1.0f,
                   0.0f,         0.0f,           0.0f,         0.0f,  0.82148999f,  0.204559103f,  0.718550742f, 0.25f,
                   0.390904605f, 0.877300441f,   0.293069005f, 1.0f,  0.0f,         0.0f,          0.0f,         0.0f,
                   0.724061131f, 0.158755228f,   0.619242549f, 0.25f, 0.315885454f, 0.794683516f,  0.215885431f, 0.5f,
                   0.96798259f,  0.3957479f,     0.870215178f, 0.75f, 0.617187083f, 0.0826562196f, 0.510488987f, 0.25f,
                   0.208295748f, 0.677872479f,   0.1101752f,   0.5f,  0.877374411f, 0.306296915f,  0.778680801f, 0.75f,
                   0.490261763f, 0.97126919f,    0.392426163f, 1.0f,  0.0f,         0.0f,          0.0f,         0.0f});
    // The alpha kind reads 1 after the blur, as it does in the neutral test.
    EXPECT_EQ(image.alphaKind, 1);
}

// The first run, without the lens, gives the plain full blur to compare against. With the lens and
// a one-pixel selection, that pixel stays unchanged at distance 0, and its neighbours at distance
// 1 match the plain blur.
TEST_F(FocusTest, LensAroundASinglePixelSelectionUsesAUnitOfOnePixel)
{
    parameters[KeyCFbo] = 100;
    auto uniform = Pattern(3, false);
    Run(*uniform, true, 1.0f);
    parameters[KeyCFlb] = 100; // the curve takes distances up to 0.4 to 0 and from 1 on to 1
    context.selectionBoundsAtRenderScale = PixelRect(12, 21, 13, 22);
    auto pattern = Pattern(3, false);
    const auto original = Pattern(3, false);

    Run(*pattern, true, 1.0f);

    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pattern->Address(12, 21)[k], original->Address(12, 21)[k]);
        EXPECT_FLOAT_EQ(pattern->Address(13, 21)[k], uniform->Address(13, 21)[k]);
        EXPECT_FLOAT_EQ(pattern->Address(12, 22)[k], uniform->Address(12, 22)[k]);
    }
}

// Fixed sharpen settings that every SharpenTest case starts from. Individual tests change only the
// brightness flag or the amount.
class SharpenTest : public FocusTest
{
protected:
    SharpenTest()
    {
        parameters[KeyCFsa] = 20; // amount 0.99999994
        parameters[KeyCFst] = 10; // threshold 0.1
        parameters[KeyCFsr] = 50; // 50 * 2.5e-5 * (4000 + 2000) / 2 = sigma 3.75
    }
};

TEST_F(SharpenTest, PerSampleSharpeningKeepsAlphaAndDividesItOutAgain)
{
    // Sharpens each colour sample on its own. Results go past 0 and 1 and are not clamped.
    parameters[KeyCFsl] = false;
    auto pattern = Pattern(3, true);
    Image<float>& image = *pattern;

    Run(image, true);

    ExpectSamples(
        image,
        {-0.186897516f, -0.104229107f,  -0.135098353f,  0.0f,  0.584738493f,  -0.213107318f, 0.525052786f,   0.25f,
         0.130864859f,  1.27669621f,    0.0227157623f,  0.5f,  1.57554257f,   0.548710465f,  1.44330466f,    0.75f,
         0.844218791f,  -0.0787036717f, 0.680343091f,   1.0f,  0.0739368796f, 0.998054087f,  -0.0509247407f, 0.5f,
         1.4750222f,    0.326135308f,   1.33036649f,    0.75f, 0.7077806f,    1.83507466f,   0.530706644f,   1.0f,
         -0.299939394f, -0.110300831f,  -0.243015066f,  0.0f,  0.517946243f,  0.0319804251f, 0.514300823f,   0.25f,
         0.549794734f,  1.62674069f,    0.373284936f,   1.0f,  -0.224208698f, -0.13745442f,  -0.166057587f,  0.0f,
         0.546551228f,  -0.310431808f,  0.497826129f,   0.25f, 0.140906528f,  1.23794663f,   0.0298418254f,  0.5f,
         1.60891867f,   0.538166106f,   1.47036171f,    0.75f, 0.50979948f,   -0.54029727f,  0.438085586f,   0.25f,
         0.0377028883f, 0.956774712f,   -0.0852045193f, 0.5f,  1.47013605f,   0.317987621f,  1.32523859f,    0.75f,
         0.728369951f,  1.82890677f,    0.546342015f,   1.0f,  -0.259778142f, -0.109192148f, -0.202443898f,  0.0f});
    EXPECT_TRUE(blurSink.values.empty());
}

TEST_F(SharpenTest, BrightnessOnlyScalesTheColourAndRestoresBlack)
{
    parameters[KeyCFsl] = true;
    auto pattern = Pattern(3, false);
    Image<float>& image = *pattern;
    // The pixel at i = 2, j = 1 is made black. It comes out as 0, 0, 0 (samples 21 to 23), because
    // brightness-only sharpening restores black.
    float* black = image.Address(Tile.left + 2, Tile.top + 1);
    black[0] = black[1] = black[2] = 0.0f;

    Run(image, true);

    ExpectSamples(image,
                  {0.0f,         0.499318689f,  0.998637378f,  0.637033701f,  0.0910048187f, 0.546028912f, 0.36853078f,
                   0.982748687f, 0.245687172f,  1.34220493f,   0.536881983f,  1.20798433f,   0.316968232f, 0.0f,
                   0.264140189f, 0.211935908f,  0.741775632f,  0.105967954f,  1.02284932f,   0.340949804f, 0.909199417f,
                   0.0f,         0.0f,          0.0f,          0.0982896015f, 0.589737654f,  0.0f,         0.815640688f,
                   0.203910172f, 0.713685572f,  0.56099838f,   1.26224637f,   0.4207488f,    0.0f,         0.499133378f,
                   0.998266757f, 0.630812228f,  0.0901160389f, 0.540696263f,  0.364065081f,  0.970840216f, 0.242710054f,
                   1.32347405f,  0.529389679f,  1.1911267f,    0.29754436f,   0.0f,          0.247953624f, 0.21209015f,
                   0.742315531f, 0.106045075f,  1.01696122f,   0.338987082f,  0.903965533f,  0.732383966f, 1.46476793f,
                   0.585907221f, 0.0976470113f, 0.585882068f,  0.0f});
}

// With one channel and colorImage false, the brightness flag has no effect on the result.
TEST_F(SharpenTest, GreyImagesSharpenEachSampleWhateverTheBrightnessFlag)
{
    parameters[KeyCFsl] = true;
    auto pattern = Pattern(1, false);
    Image<float>& image = *pattern;

    Run(image, false);

    ExpectSamples(image, {-0.364173442f, 0.998801351f,   0.213412628f, 1.53426945f,  0.660651863f,
                          0.0498420298f, 1.38675058f,    0.521883249f, -0.25879243f, 1.12659168f,
                          0.398701489f,  -0.424207628f,  0.955806673f, 0.198965043f, 1.54660153f,
                          0.732286632f,  -0.0169941634f, 1.36386049f,  0.523948908f, -0.229677081f});
}

TEST_F(SharpenTest, ProgressOfTheSharpeningBlurThenOfItsRows)
{
    auto pattern = Pattern(1, false);
    Image<float>& image = *pattern;

    Run(image, false);

    // The blur's one sample: rows 0..0.25, columns 0.25..0.5; then the four rows of the pass.
    const std::vector<double> expected = {0.0, 0.0625, 0.125, 0.1875, 0.25,  0.3, 0.35,
                                          0.4, 0.45,   0.625, 0.75,   0.875, 1.0};
    // Thirteen reports: nine from the blur inside the sharpening, then four from the sharpening
    // pass.
    ASSERT_EQ(sharpenSink.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(sharpenSink.values[i], expected[i]) << i;
}

// An amount of 0.001 records no sharpen progress. Only the premultiplication's effect remains, and
// it is checked below.
TEST_F(SharpenTest, AmountOfOneThousandthOnlyPremultiplies)
{
    parameters[KeyCFsa] = 0.001;
    auto pattern = Pattern(3, true);
    Image<float>& image = *pattern;

    Run(image, true);

    EXPECT_TRUE(sharpenSink.values.empty());
    // A transparent pixel's colour is lost to the premultiplication; the others come back.
    const auto original = Pattern(3, true);
    for (int y = Tile.top; y < Tile.bottom; ++y) {
        for (int x = Tile.left; x < Tile.right; ++x) {
            const float alpha = original->Address(x, y)[3];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(image.Address(x, y)[k], alpha > 0 ? original->Address(x, y)[k] : 0.0f, 1e-6f);
        }
    }
}

TEST_F(FocusTest, AbortInTheBlurLeavesTheStep)
{
    parameters[KeyCFbo] = 100;
    // Aborts at the first check, so the blur throws RenderAbortException out of Run.
    TestAbortTester abortsAtOnce(0);
    context.abortTester = &abortsAtOnce;
    auto pattern = Pattern(3, false);
    Image<float>& image = *pattern;

    EXPECT_THROW(Run(image, true, 4.0f), RenderAbortException);
}

} // namespace
