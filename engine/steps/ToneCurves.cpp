#include "engine/steps/ToneCurves.h"

#include "core/parameters/ParameterGetters.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/PushFraction.h"
#include "engine/steps/RowLoop.h"

#include <cmath>

namespace {

void MakeIdentityPoints(CurveSetData& data, int channel)
{
    data.count[channel] = 2;
    data.points[channel][0] = 0.0f;
    data.points[channel][1] = 0.0f;
    data.points[channel][2] = 1.0f;
    data.points[channel][3] = 1.0f;
}

// Raises the contrast of the RGB curve by a third of the push, clamped to [-1, 1].
void AddPush(CurveSet& curves, const ParameterMap& map)
{
    float push = PushFraction(map);
    if (std::isnan(push))
        push = 0.0f;
    float c = curves.contrast[0];
    c = c + push;
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    curves.contrast[0] = c;
}

// The tone curve with the push added, or false when it would change nothing.
bool PrepareCurves(const ParameterMap& map, CurveSet& curves)
{
    curves = BuildToneCurveSet(map);
    AddPush(curves, map);
    return curves.IsActive();
}

// Passes the samples row[0], row[step], ... (count of them) through the curve: four at a time
// while the steps take their lanes, adjacent samples (step 1) read and written as one vector, the
// rest (or all) one at a time. The curve is a copy of its own, so that its fields can stay in
// registers while the samples are written.
void MapSamples(const CurveChannelEvaluator curve, float* row, int count, int step)
{
    int i = 0;
    if (VectorPath::StepLanesEnabled()) {
        if (step == 1) {
            for (; i + 4 <= count; i += 4, row += 4)
                curve.EvaluateFour(row);
        }
        for (; i + 4 <= count; i += 4, row += 4 * step) {
            float four[4] = {row[0], row[step], row[2 * step], row[3 * step]};
            curve.EvaluateFour(four);
            for (int k = 0; k < 4; ++k)
                row[k * step] = four[k];
        }
    }
    for (; i < count; ++i, row += step)
        *row = curve(*row);
}

// Each colour sample through its channel's curve, then through the RGB curve; a row at a time,
// one curve after the other. A channel curve that changes nothing the RGB curve would not is
// passed over; where a row's colour samples lie side by side, the RGB curve runs along all of
// them at once.
void MapColorSamples(CurveSet& curves, const AbortTester& abortTester, ProgressUpdateSink* progress,
                     Image<float>& working)
{
    const CurveChannelEvaluator rgb = curves.ChannelEvaluator(0);
    const CurveChannelEvaluator channels[3] = {curves.ChannelEvaluator(1), curves.ChannelEvaluator(2),
                                               curves.ChannelEvaluator(3)};
    bool needed[3];
    for (int k = 0; k < 3; ++k)
        needed[k] = !channels[k].ChangesNothingBefore(rgb);
    const PixelRect& bounds = working.Bounds();
    const int colorStart = working.Layout().ColorStart();
    const int step = working.pixelStep;
    const bool adjacent = step == 3 && colorStart == 0;
    ForEachRow(bounds, abortTester, progress, [&](int y) {
        float* row = working.Address(bounds.left, y) + colorStart;
        for (int k = 0; k < 3; ++k) {
            if (needed[k])
                MapSamples(channels[k], row + k, bounds.Width(), step);
        }
        if (adjacent) {
            MapSamples(rgb, row, 3 * bounds.Width(), 1);
            return;
        }
        for (int k = 0; k < 3; ++k)
            MapSamples(rgb, row + k, bounds.Width(), step);
    });
}

void MapGreySamples(CurveSet& curves, const AbortTester& abortTester, ProgressUpdateSink* progress,
                    Image<float>& working)
{
    const CurveChannelEvaluator rgb = curves.ChannelEvaluator(0);
    const PixelRect& bounds = working.Bounds();
    ForEachRow(bounds, abortTester, progress,
               [&](int y) { MapSamples(rgb, working.Address(bounds.left, y), bounds.Width(), working.pixelStep); });
}

} // namespace

CurveSet BuildToneCurveSet(const ParameterMap& map)
{
    CurveSetData data;
    for (int channel = 0; channel < CurveSet::ChannelCount; ++channel)
        data.ChannelFromText(channel, GetStringParameter(map, ToneCurveKeys[channel]));
    CurveSet curves;
    curves.SetData(data, CurveSet::AllChannels);
    for (int channel = 0; channel < CurveSet::ChannelCount; ++channel) {
        if (curves.channels[channel].empty()) {
            MakeIdentityPoints(data, channel);
            curves.SetData(data, channel);
        }
    }
    return curves;
}

template <typename T>
void ApplyToneCurves(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working)
{
    CurveSet curves;
    if (PrepareCurves(*context.parameters, curves))
        MapColorSamples(curves, *context.abortTester, progress, working);
}

template <typename T>
void ApplyPushAndCurves(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working)
{
    CurveSet curves;
    if (PrepareCurves(*context.parameters, curves))
        MapGreySamples(curves, *context.abortTester, progress, working);
}

template void ApplyToneCurves(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyToneCurves(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyToneCurves(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
template void ApplyPushAndCurves(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyPushAndCurves(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyPushAndCurves(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
