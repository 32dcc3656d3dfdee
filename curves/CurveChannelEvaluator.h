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

    // True when every float through this curve and then through next comes out as through next
    // alone: this curve is the plain identity from (0, 0) to (1, 1) and next's points lie within
    // [0, 1], starting at y = +0.
    bool ChangesNothingBefore(const CurveChannelEvaluator& next) const;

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
        const __m128 y = quadSearch
                             ? CurveFour(_mm_loadu_ps(values))
                             : _mm_setr_ps(Curve(values[0]), Curve(values[1]), Curve(values[2]), Curve(values[3]));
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

    // Curves of at most this many ascending segments choose them by masks rather than search.
    static constexpr int MaxChosenSegments = 6;

    // The six values of one segment, a vector each.
    struct SegmentQuad
    {
        __m128 x0, x1, c0, c1, c2, c3;
    };

    // The step from segment i to segment i + 1: the end of segment i and the bits that differ.
    struct ChoiceStep
    {
        __m128 end;
        SegmentQuad change;
    };

    // Curve on four values at once, each lane as Curve gives it: the end points, NaN and the
    // identity channel are chosen by masks, the segment of each lane is the one the ascending
    // search finds, and its cubic and clamp run on all four lanes together.
    [[gnu::always_inline]] __m128 CurveFour(__m128 x) const
    {
        namespace Q = ToneStepQuads;
        __m128 middle;
        if (identityBetweenEnds) {
            middle = Q::ClampUnit(x);
        } else if (chosenSegmentCount != 0) {
            middle = CubicFour(ChooseSegments(x), x);
        } else {
            middle = CubicFour(SearchSegments(x), x);
        }
        const __m128 atLast = SelectLanes(_mm_cmpge_ps(x, _mm_set1_ps(lastX)), _mm_set1_ps(lastY), middle);
        return SelectLanes(_mm_cmple_ps(x, _mm_set1_ps(firstX)), _mm_set1_ps(firstY), atLast);
    }

    // The segment the ascending search finds for each lane, without a search: a lane passes from
    // segment i to segment i + 1 where segment i ends below its value. As the ends ascend, the
    // lanes past segment i are past every segment before it, so each lane takes the bits of
    // segment 0 and the bit changes of every step it passes. NaN passes none, and the end points
    // replace the lanes at or outside them in CurveFour.
    [[gnu::always_inline]] SegmentQuad ChooseSegments(__m128 x) const
    {
        SegmentQuad q = chosenFirst;
        for (int i = 0; i + 1 < chosenSegmentCount; ++i) {
            const ChoiceStep& step = chosenSteps[i];
            const __m128 past = _mm_cmplt_ps(step.end, x);
            q.x0 = _mm_xor_ps(q.x0, _mm_and_ps(past, step.change.x0));
            q.x1 = _mm_xor_ps(q.x1, _mm_and_ps(past, step.change.x1));
            q.c0 = _mm_xor_ps(q.c0, _mm_and_ps(past, step.change.c0));
            q.c1 = _mm_xor_ps(q.c1, _mm_and_ps(past, step.change.c1));
            q.c2 = _mm_xor_ps(q.c2, _mm_and_ps(past, step.change.c2));
            q.c3 = _mm_xor_ps(q.c3, _mm_and_ps(past, step.change.c3));
        }
        return q;
    }

    // The segment each lane's search finds. Lanes outside the end points (NaN among them) search
    // with firstX in their place, so that every bucket is in range; as the last segment reaches
    // lastX, no search runs past it. The segment test in CubicFour still takes the lane's own
    // value, which makes NaN 0, and the end points replace the other lanes in CurveFour.
    [[gnu::always_inline]] SegmentQuad SearchSegments(__m128 x) const
    {
        const __m128 firstXs = _mm_set1_ps(firstX);
        const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(x, firstXs), _mm_cmplt_ps(x, _mm_set1_ps(lastX)));
        alignas(16) float searched[4];
        _mm_store_ps(searched, SelectLanes(inside, x, firstXs));
        const __m128 t = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(searched), firstXs), _mm_set1_ps(bucketScale));
        alignas(16) int buckets[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(buckets),
                        _mm_cvttps_epi32(_mm_min_ps(t, _mm_set1_ps(static_cast<float>(BucketCount - 1)))));
        const CurveSegment* s[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            s[k] = segmentsBegin + firstSegmentOfBucket[buckets[k]];
            while (s[k]->x1 < searched[k]) {
                ++s[k];
            }
        }
        return GatherSegments(s);
    }

    // Lane k takes the values of segment s[k].
    [[gnu::always_inline]] static SegmentQuad GatherSegments(const CurveSegment* const* s)
    {
        SegmentQuad q;
        q.x0 = _mm_loadu_ps(&s[0]->x0);
        q.x1 = _mm_loadu_ps(&s[1]->x0);
        q.c0 = _mm_loadu_ps(&s[2]->x0);
        q.c1 = _mm_loadu_ps(&s[3]->x0);
        _MM_TRANSPOSE4_PS(q.x0, q.x1, q.c0, q.c1);
        const __m128 high01 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&s[0]->c2)),
                                           reinterpret_cast<const __m64*>(&s[1]->c2));
        const __m128 high23 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&s[2]->c2)),
                                           reinterpret_cast<const __m64*>(&s[3]->c2));
        q.c2 = _mm_shuffle_ps(high01, high23, _MM_SHUFFLE(2, 0, 2, 0));
        q.c3 = _mm_shuffle_ps(high01, high23, _MM_SHUFFLE(3, 1, 3, 1));
        return q;
    }

    // The clamped cubic of each lane's segment, 0 where the lane's value lies outside it.
    [[gnu::always_inline]] static __m128 CubicFour(const SegmentQuad& s, __m128 x)
    {
        const __m128 held = _mm_and_ps(_mm_cmple_ps(s.x0, x), _mm_cmple_ps(x, s.x1));
        const __m128 cubic =
            _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(s.c3, x), s.c2), x), s.c1), x), s.c0);
        return _mm_and_ps(held, ToneStepQuads::ClampUnit(cubic));
    }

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
    void BuildChoice();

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
    // Ascending segments with buckets, the last one reaching lastX: CurveFour may search all four
    // lanes.
    bool quadSearch = false;
    // With quadSearch and few segments, their number (otherwise 0), the first segment and the steps
    // from one to the next for ChooseSegments.
    int chosenSegmentCount = 0;
    SegmentQuad chosenFirst = {};
    std::array<ChoiceStep, MaxChosenSegments - 1> chosenSteps = {};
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
