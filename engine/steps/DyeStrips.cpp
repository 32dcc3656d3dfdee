#include "engine/steps/DyeStrips.h"

#include "core/parameters/ParameterGetters.h"
#include "core/support/QMColor.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/WorkingPixelLoop.h"

#include <algorithm>

namespace {

constexpr int StripCount = 3;

// Hue components in the order of the filter keys: red, yellow, green, cyan, blue, magenta.
enum HueComponent
{
    Red,
    Yellow,
    Green,
    Cyan,
    Blue,
    Magenta,
    HueComponentCount
};

constexpr int EnableKeys[StripCount] = {KeyCFs1, KeyCFs2, KeyCFs3};
constexpr int DyeKeys[StripCount] = {KeyCFd1, KeyCFd2, KeyCFd3};
constexpr int FilterKeys[StripCount][HueComponentCount] = {
    {KeyCFr1, KeyCFy1, KeyCFg1, KeyCFc1, KeyCFb1, KeyCFm1},
    {KeyCFr2, KeyCFy2, KeyCFg2, KeyCFc2, KeyCFb2, KeyCFm2},
    {KeyCFr3, KeyCFy3, KeyCFg3, KeyCFc3, KeyCFb3, KeyCFm3},
};

struct Strip
{
    bool enabled = false;
    float blocking[HueComponentCount] = {}; // 0: the colour passes, 1: it is stopped
    float dye[3] = {};                      // additive: the light added; subtractive: the absorption
};

struct DyeSystem
{
    Strip strips[StripCount];
    bool additive = false;
};

bool ReadEnables(const ParameterMap& map, DyeSystem& system)
{
    bool any = false;
    for (int n = 0; n < StripCount; ++n) {
        system.strips[n].enabled = GetBoolParameter(map, EnableKeys[n]);
        any = any || system.strips[n].enabled;
    }
    return any;
}

void ReadStripsAndDyes(const ParameterMap& map, DyeSystem& system)
{
    for (int n = 0; n < StripCount; ++n)
        for (int c = 0; c < HueComponentCount; ++c)
            system.strips[n].blocking[c] = 1.0f - static_cast<float>(GetIntParameter(map, FilterKeys[n][c])) * 0.01f;
    system.additive = GetIntParameter(map, KeyCGcs) == ValueCGad;
    for (int n = 0; n < StripCount; ++n) {
        QMColor colour;
        colour.FromText(GetStringParameter(map, DyeKeys[n]));
        unsigned char rgb[3];
        colour.ToRgb8(rgb[0], rgb[1], rgb[2]);
        for (int i = 0; i < 3; ++i) {
            const float component = static_cast<float>(rgb[i]) / 255.0f;
            system.strips[n].dye[i] = system.additive ? component : 1.0f - component;
        }
    }
}

float Hue(float r, float g, float b, float mx, float delta)
{
    if (static_cast<double>(delta) <= 1e-07)
        return 0.0f;
    float h;
    if (r == mx)
        h = (g - b) / delta;
    else if (g == mx)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h = h / 6.0f;
    if (h < 0.0f)
        h = h + 1.0f;
    return h;
}

// The chroma split into the two hue components between which the hue lies, the lower component
// first; the other four components are 0.
struct ChromaSplit
{
    HueComponent first;
    float firstWeight;
    HueComponent second;
    float secondWeight;
};

ChromaSplit SplitChroma(float r, float g, float b, float h)
{
    if (h < 0.16666667f)
        return {Red, r - g, Yellow, g - b};
    if (h < 0.33333334f)
        return {Yellow, r - b, Green, g - r};
    if (h < 0.5f)
        return {Green, g - b, Cyan, b - r};
    if (h < 0.66666669f)
        return {Cyan, g - r, Blue, b - g};
    if (h < 0.83333331f)
        return {Blue, b - r, Magenta, r - g};
    return {Red, r - b, Magenta, b - g};
}

// The maximum less each hue component times its blocking, component by component. A component of
// 0 subtracts a zero, which changes at most the sign of a zero level, and the clamp makes every
// zero +0; so only the two components of the split are subtracted.
float StripLevel(const Strip& strip, float mx, const ChromaSplit& w)
{
    if (!strip.enabled)
        return 0.0f;
    return ClampUnit((mx - w.firstWeight * strip.blocking[w.first]) - w.secondWeight * strip.blocking[w.second]);
}

// Records the three colour samples c on the strips and prints the strips back into c.
void RecordAndPrint(const DyeSystem& system, float* c)
{
    const float r = c[0];
    const float g = c[1];
    const float b = c[2];
    const float mn = std::min(r, std::min(g, b));
    const float mx = std::max(r, std::max(g, b));
    const float delta = mx - mn;
    const ChromaSplit w = SplitChroma(r, g, b, Hue(r, g, b, mx, delta));
    float s[StripCount];
    for (int n = 0; n < StripCount; ++n)
        s[n] = StripLevel(system.strips[n], mx, w);
    for (int i = 0; i < 3; ++i) {
        const Strip* strips = system.strips;
        if (system.additive)
            c[i] = ClampUnit(strips[0].dye[i] * s[0] + strips[1].dye[i] * s[1] + strips[2].dye[i] * s[2]);
        else
            c[i] = (1.0f - strips[0].dye[i] * (1.0f - s[0])) * (1.0f - strips[1].dye[i] * (1.0f - s[1])) *
                   (1.0f - strips[2].dye[i] * (1.0f - s[2]));
    }
}

} // namespace

template <typename T>
void ApplyDyeStrips(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working)
{
    const ParameterMap& map = *context.parameters;
    DyeSystem system;
    if (!ReadEnables(map, system))
        return;
    ReadStripsAndDyes(map, system);
    const int colorStart = working.Layout().ColorStart();
    ForEachWorkingPixel(working, *context.abortTester, progress,
                        [&](float* samples) { RecordAndPrint(system, samples + colorStart); });
}

template void ApplyDyeStrips(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyDyeStrips(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyDyeStrips(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
