#include "core/image/Image.h"
#include "core/render/RenderException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ColorAdjustments.h"
#include "engine/steps/ColorClamp.h"
#include "engine/steps/ColorGrain.h"
#include "engine/steps/DustAndScratches.h"
#include "engine/steps/FilmTileTransfer.h"
#include "engine/steps/Focus.h"
#include "engine/steps/GrayConversion.h"
#include "engine/steps/Halation.h"
#include "engine/steps/MonochromeGrain.h"
#include "engine/steps/RecursiveGaussianBlur.h"
#include "engine/steps/ToneCurves.h"
#include "engine/steps/Toning.h"
#include "engine/steps/UnsharpMask.h"
#include "engine/steps/Vignette.h"
#include "tests/engine/ScalarPath.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <QString>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Every step with a lane form runs once in it and once in its sample-by-sample form, over tiles of
// 1 to 17 pixels a row with random samples and settings; the two must agree bit for bit. A NaN
// matches any NaN: its sign follows the order of the operands, which the compiler picks.

constexpr int RoundsPerWidth = 24;

// The draws of one run. Both forms of a run draw the same.
class Draws
{
public:
    explicit Draws(unsigned seed)
        : engine(seed)
    {
    }

    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
    bool OneIn(int n) { return Int(1, n) == 1; }
    float Float(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine); }

    template <typename T>
    const T& Pick(const std::vector<T>& values)
    {
        return values[static_cast<size_t>(Int(0, static_cast<int>(values.size()) - 1))];
    }

    // A working sample: mostly in [0, 1], some around it and a few of the values where formulas
    // branch or break.
    float Sample()
    {
        static const std::vector<float> special = {0.0f,
                                                   -0.0f,
                                                   1.0f,
                                                   -1.0f,
                                                   0.5f,
                                                   2.0f,
                                                   0.33333f,
                                                   0.66666f,
                                                   0.6666667f,
                                                   0.001f,
                                                   1e-7f,
                                                   1e-30f,
                                                   std::numeric_limits<float>::denorm_min(),
                                                   1e30f,
                                                   std::numeric_limits<float>::infinity(),
                                                   -std::numeric_limits<float>::infinity(),
                                                   std::numeric_limits<float>::quiet_NaN(),
                                                   -std::numeric_limits<float>::quiet_NaN()};
        const int kind = Int(0, 15);
        if (kind == 0)
            return Pick(special);
        if (kind < 3)
            return Float(-0.5f, 1.5f);
        return Float(0.0f, 1.0f);
    }

    // A tile sample of type T: any value of its range, now and then 0 or full scale.
    template <typename T>
    T TileSample()
    {
        if constexpr (std::is_same_v<T, float>) {
            return Sample();
        } else {
            const int full = sizeof(T) == 1 ? 255 : 32768;
            const int kind = Int(0, 7);
            if (kind == 0)
                return T(0);
            if (kind == 1)
                return T(full);
            return T(Int(0, sizeof(T) == 1 ? 255 : 65535));
        }
    }

private:
    std::mt19937 engine;
};

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout Rgba = PixelLayout::Make(0, 3, true);
const PixelLayout AlphaFirstRgb = PixelLayout::Make(0, 3, true, 1, 0);
const PixelLayout Grey = PixelLayout::Make(4, 1, false);
const PixelLayout GreyAlpha = PixelLayout::Make(4, 1, true);

// A tile of its own storage, pixels of the layout padded by padding samples so that a run of
// pixels is not always a run of samples; the origin lies off zero.
template <typename T>
class LaneTile
{
public:
    LaneTile(const PixelLayout& layout, int width, int height, int padding)
        : storage(static_cast<size_t>(width * height * (layout.channels + (layout.hasAlpha ? 1 : 0) + padding)))
    {
        QMImageBuffer buffer;
        buffer.data = storage.data();
        buffer.bytesPerChannel = sizeof(T);
        buffer.samplesPerPixel = layout.channels + (layout.hasAlpha ? 1 : 0);
        buffer.pixelBytes = (buffer.samplesPerPixel + padding) * static_cast<int>(sizeof(T));
        buffer.rowBytes = width * buffer.pixelBytes;
        buffer.bounds = PixelRect(-5, 3, width - 5, height + 3);
        image = std::make_shared<Image<T>>(layout, buffer);
    }

    // A tile of a random layout among those given, padded or not, and random samples.
    static LaneTile Random(Draws& draws, const std::vector<PixelLayout>& layouts, int width, int height)
    {
        const PixelLayout& layout = draws.Pick(layouts);
        LaneTile tile(layout, width, height, draws.OneIn(3) ? 1 : 0);
        tile.Fill(draws);
        return tile;
    }

    // Random samples, a share of the pixels with equal colour samples (grey, no hue).
    void Fill(Draws& draws)
    {
        const int samples = image->samplesPerPixel;
        const int colour = image->Layout().ColorStart();
        for (size_t i = 0; i < storage.size(); i += static_cast<size_t>(image->pixelStep)) {
            for (int k = 0; k < image->pixelStep; ++k)
                storage[i + static_cast<size_t>(k)] = draws.TileSample<T>();
            if (samples >= 3 && draws.OneIn(8))
                for (int k = 1; k < image->channels; ++k)
                    storage[i + static_cast<size_t>(colour + k)] = storage[i + static_cast<size_t>(colour)];
        }
    }

    // Every sample as a float, the padding's too.
    std::vector<float> Samples() const { return std::vector<float>(storage.begin(), storage.end()); }

    std::vector<T> storage;
    std::shared_ptr<Image<T>> image;
};

// What run gives for a zero of a sample type drawn at random (8-bit, 16-bit or float), by whose
// type it picks the tiles it makes.
template <typename Run>
std::vector<float> OnAnySampleType(Draws& draws, const Run& run)
{
    switch (draws.Int(0, 2)) {
    case 0:
        return run(static_cast<unsigned char>(0));
    case 1:
        return run(static_cast<unsigned short>(0));
    default:
        return run(0.0f);
    }
}

std::vector<float> Concatenated(std::vector<float> first, const std::vector<float>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A colour text of random components.
QString RandomColour(Draws& draws)
{
    return QStringLiteral("RGB: %1 %2 %3").arg(draws.Int(0, 255)).arg(draws.Int(0, 255)).arg(draws.Int(0, 255));
}

// A tone curve text of the channel's name with random points and tone values.
QString RandomCurve(Draws& draws, const char* name)
{
    const int count = draws.Int(2, 5);
    QString text = QString::fromLatin1(name) + QStringLiteral(": %1").arg(count);
    for (int k = 0; k < 4; ++k)
        text += QStringLiteral(" %1").arg(draws.OneIn(2) ? 0.0f : draws.Float(-1.0f, 1.0f), 0, 'g', 9);
    float x = draws.Float(-0.1f, 0.2f);
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral(" %1 %2").arg(x, 0, 'g', 9).arg(draws.Float(-0.1f, 1.1f), 0, 'g', 9);
        x += draws.OneIn(8) ? -0.1f : draws.Float(0.05f, 0.5f);
    }
    return text;
}

// The tile transfer into the working image and back with an intensity, in each sample type.
template <typename T>
std::vector<float> TransferTile(int width, Draws& draws)
{
    LaneTile<T> source = LaneTile<T>::Random(draws, {Rgb, Rgba, Grey, GreyAlpha}, width, draws.Int(1, 3));
    LaneTile<float> working(source.image->Layout(), width, source.image->Bounds().Height(), draws.OneIn(3) ? 1 : 0);
    ConvertTileToFloat(*source.image, *working.image);
    const std::vector<float> converted = working.Samples();
    working.Fill(draws);
    const float k = draws.OneIn(3) ? 1.0f : draws.Float(0.0f, 1.2f);
    WriteBackWithIntensity(*source.image, *working.image, source.image->Bounds(), source.image->channels, k);
    return Concatenated(converted, source.Samples());
}

std::vector<float> TransferTiles(int width, Draws& draws)
{
    return OnAnySampleType(draws, [&](auto sample) { return TransferTile<decltype(sample)>(width, draws); });
}

std::vector<float> MapCurves(int width, Draws& draws)
{
    StepFixture<> f;
    f.Set(KeyCErg, RandomCurve(draws, "RGBCurve"));
    f.Set(KeyCEre, RandomCurve(draws, "RedCurve"));
    f.Set(KeyCEgr, RandomCurve(draws, "GreenCurve"));
    f.Set(KeyCEbl, RandomCurve(draws, "BlueCurve"));
    f.Set(KeyBWpu, draws.Float(-3.0f, 3.0f));
    const bool colour = draws.OneIn(2);
    LaneTile<float> tile = LaneTile<float>::Random(
        draws, colour ? std::vector {Rgb, Rgba, AlphaFirstRgb} : std::vector {Grey, GreyAlpha}, width, draws.Int(1, 3));
    if (colour)
        ApplyToneCurves(f.context, nullptr, *tile.image);
    else
        ApplyPushAndCurves(f.context, nullptr, *tile.image);
    return tile.Samples();
}

std::vector<float> AdjustColours(int width, Draws& draws)
{
    StepFixture<> f;
    f.Set(KeyCFfc, RandomColour(draws));
    f.Set(KeyCFwc, RandomColour(draws));
    f.Set(KeyCFco, RandomColour(draws));
    f.Set(KeyCFfd, draws.Int(0, 100));
    f.Set(KeyCFwa, draws.Int(-100, 100));
    f.Set(KeyCFsb, draws.Int(-100, 100));
    f.Set(KeyCSbr, draws.Int(-100, 100));
    f.Set(KeyCSbg, draws.Int(-100, 100));
    f.Set(KeyCSbb, draws.Int(-100, 100));
    f.Set(KeyCFpb, draws.OneIn(2));
    LaneTile<float> tile = LaneTile<float>::Random(
        draws, {Rgb, Rgba, AlphaFirstRgb, PixelLayout::Make(1, 3, false), PixelLayout::Make(2, 4, false)}, width,
        draws.Int(1, 3));
    ApplyColorAdjustments(f.context, nullptr, *tile.image);
    return tile.Samples();
}

// Layouts of fewer than three colour samples, which the colour adjustments refuse whole in either
// form; the last sample tells whether they did.
std::vector<float> RefuseFewColours(int width, Draws& draws)
{
    StepFixture<> f;
    f.Set(KeyCFfd, draws.Int(1, 100));
    f.Set(KeyCFsb, draws.Int(-100, 100));
    f.Set(KeyCFpb, draws.OneIn(2));
    LaneTile<float> tile = LaneTile<float>::Random(
        draws, {Grey, GreyAlpha, PixelLayout::Make(4, 1, true, 1, 0), PixelLayout::Make(0, 2, false)}, width,
        draws.Int(1, 3));
    float refused = 0.0f;
    try {
        ApplyColorAdjustments(f.context, nullptr, *tile.image);
    } catch (const RenderException&) {
        refused = 1.0f;
    }
    return Concatenated(tile.Samples(), {refused});
}

std::vector<float> ClampColours(int width, Draws& draws)
{
    LaneTile<float> tile = LaneTile<float>::Random(draws, {Rgb, Rgba, AlphaFirstRgb}, width, draws.Int(1, 3));
    ClampColorSamples(*tile.image);
    return tile.Samples();
}

// Grain settings of random strength, tones, roughness, colour variation and size.
void SetGrain(StepFixture<>& f, Draws& draws)
{
    f.Set(KeyCGst, draws.Float(0.0f, 100.0f));
    f.Set(KeyCGsh, draws.Float(0.0f, 100.0f));
    f.Set(KeyCGmi, draws.Float(0.0f, 100.0f));
    f.Set(KeyCGhi, draws.Float(0.0f, 100.0f));
    f.Set(KeyCGgo, draws.Pick(std::vector {0, 50, draws.Int(0, 100)}));
    f.Set(KeyCGgc, draws.Int(0, 100));
    f.Set(KeyBWpu, draws.OneIn(2) ? 0.0f : draws.Float(-3.0f, 3.0f));
    f.Set(KeyCGau, false);
    f.Set(KeyCGsa, draws.Float(0.5f, 4.0f));
    f.context.scale = draws.Pick(std::vector {1.0, 2.0, 0.5});
    f.context.imageBounds = PixelRect(0, 0, 3000, 2000);
}

std::vector<float> GrainColours(int width, Draws& draws)
{
    StepFixture<> f;
    SetGrain(f, draws);
    LaneTile<float> tile = LaneTile<float>::Random(draws, {Rgb, Rgba, AlphaFirstRgb}, width, draws.Int(1, 3));
    PixelRect kept = tile.image->Bounds();
    if (draws.OneIn(2)) {
        kept.left += draws.Int(0, width / 2);
        kept.right -= draws.Int(0, width / 2);
    }
    ApplyColorGrain(f.context, nullptr, *tile.image, draws.Int(0, 1000), kept);
    return tile.Samples();
}

std::vector<float> GrainGreys(int width, Draws& draws)
{
    StepFixture<> f;
    SetGrain(f, draws);
    LaneTile<float> tile = LaneTile<float>::Random(draws, {Grey, GreyAlpha}, width, draws.Int(1, 3));
    ApplyMonochromeGrain(f.context, nullptr, *tile.image, draws.Int(0, 1000), tile.image->Bounds());
    return tile.Samples();
}

// A grey conversion of a source tile of sample type T with a random mix and colour contrast.
template <typename T>
std::vector<float> ConvertTile(int width, Draws& draws)
{
    StepFixture<T> f;
    f.Set(KeyIRco, draws.Int(-200, 200));
    const int red = draws.Int(-50, 150);
    const int green = draws.Int(-50, 150);
    const int blue = draws.Int(-50, 150);
    f.Set(KeyBWcm, QStringLiteral("%1 %2 %3 1").arg(red).arg(green).arg(blue));
    LaneTile<T> source = LaneTile<T>::Random(draws, {Rgb, Rgba, AlphaFirstRgb}, width, draws.Int(1, 3));
    f.context.sourceTile = source.image;
    const bool alpha = draws.OneIn(2);
    LaneTile<float> working(alpha ? GreyAlpha : Grey, width, source.image->Bounds().Height(), 0);
    ConvertToGray(f.context, nullptr, draws.OneIn(4) ? Grey : Rgb, *working.image);
    return working.Samples();
}

std::vector<float> ConvertTiles(int width, Draws& draws)
{
    return OnAnySampleType(draws, [&](auto sample) { return ConvertTile<decltype(sample)>(width, draws); });
}

// Toning into a destination of sample type T.
template <typename T>
std::vector<float> ToneTile(int width, Draws& draws)
{
    StepFixture<T> f;
    f.Set(KeyBW1c, RandomColour(draws));
    f.Set(KeyBW2c, RandomColour(draws));
    f.Set(KeyBW1s, draws.Int(0, 100));
    f.Set(KeyBW2s, draws.Int(0, 100));
    f.Set(KeyBW1p, draws.Int(0, 100));
    f.Set(KeyBW2p, draws.Int(0, 100));
    f.Set(KeyIntn, draws.Int(0, 100));
    const int height = draws.Int(1, 3);
    LaneTile<T> destination = LaneTile<T>::Random(draws, {Rgb, Rgba, AlphaFirstRgb, GreyAlpha}, width, height);
    LaneTile<float> working = LaneTile<float>::Random(draws, {Grey, GreyAlpha}, width, height);
    ApplyToning(f.context, nullptr, *working.image, *destination.image);
    return destination.Samples();
}

std::vector<float> ToneTiles(int width, Draws& draws)
{
    return OnAnySampleType(draws, [&](auto sample) { return ToneTile<decltype(sample)>(width, draws); });
}

// The focus step's blur mixed in by a lens falloff (or none), without sharpening or halation.
std::vector<float> MixBlur(int width, Draws& draws)
{
    StepFixture<> f;
    f.Set(KeyCFbo, draws.Int(1, 100));
    f.Set(KeyCFlb, draws.OneIn(3) ? 0 : draws.Int(0, 100));
    f.context.scale = 1.0;
    f.context.imageBounds = PixelRect(0, 0, 600, 400);
    f.context.selectionBoundsAtRenderScale = PixelRect(-25 + draws.Int(0, 10), 0, 30, 9);
    LaneTile<float> tile = LaneTile<float>::Random(draws, {Rgb, Rgba, GreyAlpha}, width, draws.Int(1, 3));
    const float radius = draws.Float(0.2f, 4.0f);
    ApplyFocusWithBlurRadius(f.context, radius, nullptr, nullptr, *tile.image, true);
    return tile.Samples();
}

std::vector<float> Sharpen(int width, Draws& draws)
{
    const int height = draws.Int(1, 3);
    LaneTile<float> image = LaneTile<float>::Random(draws, {Rgb, Rgba, AlphaFirstRgb, Grey, GreyAlpha}, width, height);
    LaneTile<float> source(image.image->Layout(), width, height, draws.OneIn(3) ? 1 : 0);
    source.Fill(draws);
    const double sigma = draws.Float(0.5f, 3.0f);
    const double amount = draws.Float(0.0f, 5.0f);
    const double threshold = draws.Pick(std::vector {0.0f, 0.1f, draws.Float(0.0f, 1.0f)});
    const bool brightnessOnly = draws.OneIn(2);
    const CountingAbortTester never;
    UnsharpMask(*source.image, *image.image, image.image->Bounds(), sigma, amount, threshold, brightnessOnly, never,
                nullptr, 0.0, 1.0);
    return image.Samples();
}

std::vector<float> Glow(int width, Draws& draws)
{
    ParameterMap map;
    map.insert(KeyIRho, draws.Int(1, 100));
    map.insert(KeyIRhg, draws.Pick(std::vector {0.0f, 60.0f, draws.Float(-100.0f, 100.0f)}));
    LaneTile<float> working = LaneTile<float>::Random(draws, {Grey, GreyAlpha}, width, draws.Int(1, 3));
    LaneTile<float> scratch(working.image->Layout(), width, working.image->Bounds().Height(), 0);
    const CountingAbortTester never;
    ApplyHalation(map, never, 1.0, PixelRect(0, 0, 100, 100), nullptr, *scratch.image, *working.image);
    return working.Samples();
}

// The recursion of the blur, which needs four rows and leaves narrower tiles as they are.
std::vector<float> Blur(int width, Draws& draws)
{
    LaneTile<float> tile = LaneTile<float>::Random(draws, {Rgb, Rgba, Grey, GreyAlpha}, width, draws.Int(4, 6));
    const CountingAbortTester never;
    RecursiveGaussianBlur(*tile.image, draws.Float(0.5f, 5.0f), never, nullptr, 0.0, 1.0);
    return tile.Samples();
}

std::vector<float> ShadeBorders(int width, Draws& draws)
{
    StepFixture<> f;
    f.Set(KeyVXva, draws.OneIn(2) ? draws.Int(-100, 100) : draws.Pick(std::vector {-60, 40}));
    f.Set(KeyVXvs, draws.Int(-100, 100));
    f.Set(KeyVXvf, draws.Int(0, 100));
    f.Set(KeyVXrn, draws.Int(-100, 100));
    f.Set(KeyVXda, draws.OneIn(3) ? 0 : draws.Int(0, 100));
    f.Set(KeyVXds, draws.Int(0, 100));
    f.Set(KeyRndS, draws.Int(0, 1000));
    f.context.scale = draws.Pick(std::vector {1.0, 2.0, 0.5});
    // The tile (-5, 3) to (width - 5, 3 + height) in a selection about its size, so that the band
    // crosses it, in the middle of one many times its size, or beside a small one.
    const int height = draws.Int(1, 3);
    const int kind = draws.Int(0, 2);
    const int margin = kind == 0 ? draws.Int(0, 3) : 40 + width;
    const PixelRect around(-5 - margin, 3 - margin, width - 5 + margin, 3 + height + margin);
    f.context.selectionBoundsAtRenderScale = f.context.filterBoundsAtRenderScale =
        kind == 2 ? PixelRect(30, 20, 34 + width, 24) : around;
    f.context.selectionBounds = f.context.filterBounds = PixelRect(0, 0, width * 2, 8);
    LaneTile<float> tile = LaneTile<float>::Random(draws, {Rgb, Rgba, AlphaFirstRgb, Grey, GreyAlpha}, width, height);
    ApplyVignette(f.context, nullptr, *tile.image, draws.OneIn(2));
    return tile.Samples();
}

// Dust and scratches on a destination of sample type T; their lanes are those of the noise samplers.
template <typename T>
std::vector<float> DustTile(int width, Draws& draws)
{
    StepFixture<T> f;
    f.Set(KeyDSst, draws.Int(0, 100));
    f.Set(KeyDSsi, draws.Int(0, 100));
    f.Set(KeyDSss, draws.Int(0, 100));
    f.Set(KeyDSsl, draws.Int(0, 100));
    f.Set(KeyRndS, draws.Int(0, 1000));
    f.context.selectionBounds = PixelRect(0, 0, 40, 30);
    f.context.scale = draws.Pick(std::vector {1.0, 2.0});
    LaneTile<T> tile = LaneTile<T>::Random(draws, {Rgb, Rgba}, width, draws.Int(1, 3));
    ApplyDustAndScratches(f.context, nullptr, *tile.image);
    return tile.Samples();
}

std::vector<float> DustTiles(int width, Draws& draws)
{
    return OnAnySampleType(draws, [&](auto sample) { return DustTile<decltype(sample)>(width, draws); });
}

struct StepCase
{
    const char* name;
    // Runs the step once on a tile width pixels wide made from the draws; returns every sample
    // that the step may have written.
    std::vector<float> (*run)(int width, Draws& draws);
};

void PrintTo(const StepCase& step, std::ostream* out)
{
    *out << step.name;
}

class LaneForms : public testing::TestWithParam<StepCase>
{
};

TEST_P(LaneForms, AgreeWithTheSampleBySampleFormBitForBit)
{
    const StepCase& step = GetParam();
    for (int width = 1; width <= 17; ++width) {
        for (int round = 0; round < RoundsPerWidth; ++round) {
            const unsigned seed = static_cast<unsigned>(width * 1000 + round);
            Draws lanesDraws(seed);
            const std::vector<float> lanes = step.run(width, lanesDraws);
            Draws samplesDraws(seed);
            std::vector<float> samples;
            {
                const ScalarPath forced;
                samples = step.run(width, samplesDraws);
            }
            ASSERT_EQ(lanes.size(), samples.size());
            for (size_t i = 0; i < lanes.size(); ++i) {
                if (std::isnan(lanes[i]) && std::isnan(samples[i]))
                    continue;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(lanes[i]), std::bit_cast<std::uint32_t>(samples[i]))
                    << "width " << width << ", round " << round << ", sample " << i << ": " << lanes[i] << " in lanes, "
                    << samples[i] << " sample by sample";
            }
        }
    }
}

const StepCase Steps[] = {
    {"TileTransfer", TransferTiles},
    {"ToneCurves", MapCurves},
    {"ColorAdjustments", AdjustColours},
    {"ColorAdjustmentsOnFewColours", RefuseFewColours},
    {"ColorGrain", GrainColours},
    {"MonochromeGrain", GrainGreys},
    {"GrayConversion", ConvertTiles},
    {"Toning", ToneTiles},
    {"FocusBlur", MixBlur},
    {"ColorClamp", ClampColours},
    {"UnsharpMask", Sharpen},
    {"Halation", Glow},
    {"RecursiveGaussianBlur", Blur},
    {"Vignette", ShadeBorders},
    {"DustAndScratches", DustTiles},
};

INSTANTIATE_TEST_SUITE_P(Steps, LaneForms, testing::ValuesIn(Steps),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

} // namespace
