#pragma once

#include "core/support/SelectLanes.h"
#include "curves/CurveSegment.h"
#include "curves/ToneParams.h"
#include "curves/ToneStepQuads.h"
#include "curves/ToneSteps.h"

#include <algorithm>
#include <array>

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
        if (!bendsTones) {
            return y;
        }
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

    // Four values at once in place, each as operator() gives it; the tone steps take all four
    // together without branching on the values.
    [[gnu::always_inline]] void EvaluateFour(float* values) const
    {
        const __m128 y = _mm_setr_ps(Curve(values[0]), Curve(values[1]), Curve(values[2]), Curve(values[3]));
        _mm_storeu_ps(values, bendsTones ? BendTones(y) : y);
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
        if (identityBetweenEnds) {
            return ToneSteps::ClampUnit(x);
        }
        return SegmentValue(x);
    }

private:
    static constexpr int BucketCount = 64;

    // The tone steps of operator() on four curve values.
    [[gnu::always_inline]] __m128 BendTones(__m128 y) const
    {
        namespace Q = ToneStepQuads;
        if (contrast != 0.0f) {
            y = Q::ClampUnit(Q::ApplyContrast(y, contrast));
        }
        if (bendShadows) {
            const __m128 bent = Q::ClampUnit(Q::ApplyShadows(y, shadowParams));
            y = SelectLanes(_mm_cmplt_ps(y, _mm_set1_ps(0.5f)), bent, y);
        }
        if (bendMidtones) {
            y = Q::ClampUnit(Q::ApplyParams(midtoneParams, y));
        }
        if (bendHighlights) {
            const __m128 bent = Q::ClampUnit(Q::ApplyHighlights(y, highlightParams));
            y = SelectLanes(_mm_cmpgt_ps(y, _mm_set1_ps(0.5f)), bent, y);
        }
        return y;
    }

    // The first segment holding x answers, so at a shared knot the left one does; none gives 0.
    // With both ends of the segments ascending, the first segment ending at or after x is the only
    // one that can be that first; it is sought from the first segment that can end in x's bucket.
    // Otherwise every segment is tried in turn.
    [[gnu::always_inline]] float SegmentValue(float x) const
    {
        const CurveSegment* s;
        if (segmentsAscend) {
            s = segmentsBegin + firstSegmentOfBucket[Bucket(x)];
            while (s != segmentsEnd && s->x1 < x) {
                ++s;
            }
        } else {
            s = std::find_if(segmentsBegin, segmentsEnd, [x](const CurveSegment& t) { return t.x0 <= x && x <= t.x1; });
        }
        if (s == segmentsEnd || !(s->x0 <= x && x <= s->x1)) {
            return 0.0f;
        }
        return ToneSteps::ClampUnit(((s->c3 * x + s->c2) * x + s->c1) * x + s->c0);
    }

    // The bucket of an x between the end points, rising with x; NaN falls in the last bucket, whose
    // search then ends at once.
    [[gnu::always_inline]] int Bucket(float x) const
    {
        const float t = (x - firstX) * bucketScale;
        return t < BucketCount ? static_cast<int>(t) : BucketCount - 1;
    }

    // The bucket of a segment's end: as Bucket, with ends at or below firstX in the first one.
    int EndBucket(float x1) const
    {
        const float t = (x1 - firstX) * bucketScale;
        return t > 0.0f ? Bucket(x1) : 0;
    }

    void BuildBuckets();

    bool hasPoints = false;
    float firstX = 0.0f;
    float firstY = 0.0f;
    float lastX = 0.0f;
    float lastY = 0.0f;
    const CurveSegment* segmentsBegin = nullptr;
    const CurveSegment* segmentsEnd = nullptr;
    bool segmentsAscend = true;
    float bucketScale = 0.0f;
    // Segments that end below every x of the bucket; the search for x starts after them.
    std::array<int, BucketCount> firstSegmentOfBucket = {};
    bool identityBetweenEnds = false;
    bool bendsTones = false;
    float contrast = 0.0f;
    bool bendShadows = false;
    bool bendMidtones = false;
    bool bendHighlights = false;
    ToneParams shadowParams;
    ToneParams midtoneParams;
    ToneParams highlightParams;
};
