#pragma once

#include "curves/CurveSegment.h"
#include "curves/ToneParams.h"
#include "curves/ToneSteps.h"

#include <algorithm>

class CurveSet;

// One channel of a curve set taken once for the evaluation of many values: its end points, its
// segments and the tone steps that act. Valid while the set's points, segments and tone values
// stay as they are; gives what CurveSet::Evaluate gives, bit for bit. The per-value functions are
// always inlined: the pixel loops call them six times a pixel.
class CurveChannelEvaluator
{
public:
    // The set's segments must be built (CurveSet::ChannelEvaluator sees to it).
    CurveChannelEvaluator(const CurveSet& curves, int channel);

    // Curve value followed by the tone steps contrast, shadows, midtones, highlights.
    [[gnu::always_inline]] float operator()(float x) const
    {
        using namespace ToneSteps;
        float y = Curve(x);
        if (contrast != 0.0f) {
            y = ClampUnit(ApplyContrast(y, contrast));
        }
        if (bendShadows && y < 0.5f) {
            y = ClampUnit(ApplyShadows(y, shadowParams));
        }
        if (bendMidtones) {
            y = ClampUnit(midtoneParams.Apply(y));
        }
        if (bendHighlights && y > 0.5f) {
            y = ClampUnit(ApplyHighlights(y, highlightParams));
        }
        return y;
    }

    // Curve value alone. A channel without points evaluates as the identity line.
    [[gnu::always_inline]] float Curve(float x) const
    {
        if (!hasPoints) {
            return ToneSteps::ClampUnit(x);
        }
        if (x <= firstX) {
            return firstY;
        }
        if (x >= lastX) {
            return lastY;
        }
        return SegmentValue(x);
    }

private:
    // The first segment holding x answers, so at a shared knot the left one does; none gives 0.
    // With both ends of the segments ascending, the first segment ending at or after x is the only
    // one that can be that first; otherwise every segment is tried in turn.
    [[gnu::always_inline]] float SegmentValue(float x) const
    {
        const CurveSegment* s =
            segmentsAscend
                ? std::partition_point(segmentsBegin, segmentsEnd, [x](const CurveSegment& t) { return t.x1 < x; })
                : std::find_if(segmentsBegin, segmentsEnd,
                               [x](const CurveSegment& t) { return t.x0 <= x && x <= t.x1; });
        if (s == segmentsEnd || !(s->x0 <= x && x <= s->x1)) {
            return 0.0f;
        }
        return ToneSteps::ClampUnit(((s->c3 * x + s->c2) * x + s->c1) * x + s->c0);
    }

    bool hasPoints = false;
    float firstX = 0.0f;
    float firstY = 0.0f;
    float lastX = 0.0f;
    float lastY = 0.0f;
    const CurveSegment* segmentsBegin = nullptr;
    const CurveSegment* segmentsEnd = nullptr;
    bool segmentsAscend = true;
    float contrast = 0.0f;
    bool bendShadows = false;
    bool bendMidtones = false;
    bool bendHighlights = false;
    ToneParams shadowParams;
    ToneParams midtoneParams;
    ToneParams highlightParams;
};
