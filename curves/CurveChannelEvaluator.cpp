#include "curves/CurveChannelEvaluator.h"

#include "curves/CurveSet.h"

#include <cmath>

namespace {

// True when one segment spans from firstX to lastX with the value x: then, for every x above
// firstX >= 0, ((0 * x + 0) * x + 1) * x + 0 gives x itself, bit for bit.
bool IsIdentityBetween(const std::vector<CurveSegment>& segments, float firstX, float lastX)
{
    if (segments.size() != 1 || !(firstX >= 0.0f)) {
        return false;
    }
    const CurveSegment& s = segments.front();
    return s.x0 <= firstX && s.x1 >= lastX && s.c0 == 0.0f && s.c1 == 1.0f && s.c2 == 0.0f && s.c3 == 0.0f;
}

// The value in all four lanes.
__m128 Broadcast(float value)
{
    return _mm_set1_ps(value);
}

// +0 itself, not -0.
bool IsPositiveZero(float v)
{
    return v == 0.0f && !std::signbit(v);
}

} // namespace

CurveChannelEvaluator::CurveChannelEvaluator(const CurveSet& curves, int channel)
    : contrast(curves.contrast[channel])
    , bendShadows(curves.shadows[channel] != 0.0f)
    , bendMidtones(curves.midtones[channel] != 0.0f && !curves.midtoneParams[channel].identity)
    , bendHighlights(curves.highlights[channel] != 0.0f)
    , shadowParams(curves.shadowParams[channel])
    , midtoneParams(curves.midtoneParams[channel])
    , highlightParams(curves.highlightParams[channel])
{
    const auto& points = curves.channels[channel];
    if (!points.empty()) {
        hasPoints = true;
        firstX = points.begin()->first;
        firstY = points.begin()->second;
        lastX = points.rbegin()->first;
        lastY = points.rbegin()->second;
    }
    const auto& segments = curves.segments[channel];
    segmentsBegin = segments.data();
    segmentsEnd = segments.data() + segments.size();
    for (size_t i = 1; i < segments.size(); ++i) {
        segmentsAscend = segmentsAscend && segments[i - 1].x0 <= segments[i].x0 && segments[i - 1].x1 <= segments[i].x1;
    }
    if (segmentsAscend) {
        BuildBuckets();
        BuildChoice();
    }
    identityBetweenEnds = hasPoints && IsIdentityBetween(segments, firstX, lastX);
    bendsTones = contrast != 0.0f || bendShadows || bendMidtones || bendHighlights;
}

// A segment whose end lies in a lower bucket than x ends below x, as the bucket rises with x; so
// the search may skip, for each bucket, the segments that end in lower ones. Without finite end
// points and a finite scale every search starts at the first segment.
void CurveChannelEvaluator::BuildBuckets()
{
    const float scale = static_cast<float>(BucketCount) / (lastX - firstX);
    if (!std::isfinite(firstX) || !std::isfinite(lastX) || !std::isfinite(scale) || !(scale > 0.0f)) {
        return;
    }
    bucketScale = scale;
    quadSearch = segmentsBegin != segmentsEnd && segmentsEnd[-1].x1 >= lastX;
    int skipped = 0;
    for (int bucket = 0; bucket < BucketCount; ++bucket) {
        while (segmentsBegin + skipped != segmentsEnd && EndBucket(segmentsBegin[skipped].x1) < bucket) {
            ++skipped;
        }
        firstSegmentOfBucket[bucket] = skipped;
    }
}

// The first segment and the bit changes from each segment to the next, when CurveFour may search
// all four lanes and the segments are few.
void CurveChannelEvaluator::BuildChoice()
{
    const int count = static_cast<int>(segmentsEnd - segmentsBegin);
    if (!quadSearch || count > MaxChosenSegments) {
        return;
    }
    const auto quad = [](const CurveSegment& s) -> SegmentQuad {
        return {Broadcast(s.x0), Broadcast(s.x1), Broadcast(s.c0), Broadcast(s.c1), Broadcast(s.c2), Broadcast(s.c3)};
    };
    chosenSegmentCount = count;
    chosenFirst = quad(segmentsBegin[0]);
    for (int i = 0; i + 1 < count; ++i) {
        const SegmentQuad from = quad(segmentsBegin[i]);
        const SegmentQuad to = quad(segmentsBegin[i + 1]);
        chosenSteps[i] = {from.x1,
                          {_mm_xor_ps(from.x0, to.x0), _mm_xor_ps(from.x1, to.x1), _mm_xor_ps(from.c0, to.c0),
                           _mm_xor_ps(from.c1, to.c1), _mm_xor_ps(from.c2, to.c2), _mm_xor_ps(from.c3, to.c3)}};
    }
}

// This curve gives +0 at or below 0 and for NaN, 1 at or above 1 and x itself in between. The next
// curve gives its first y (then its tone steps) at or below 0 and for 0 as its first point lies at
// or above 0; for NaN its curve gives +0, which is that first y; and at or above 1 it gives its
// last y for both x and 1 as its last point lies at or below 1.
bool CurveChannelEvaluator::ChangesNothingBefore(const CurveChannelEvaluator& next) const
{
    const bool unitIdentity = hasPoints && identityBetweenEnds && !bendsTones && firstX == 0.0f &&
                              IsPositiveZero(firstY) && lastX == 1.0f && lastY == 1.0f;
    return unitIdentity && next.hasPoints && next.firstX >= 0.0f && next.lastX <= 1.0f && IsPositiveZero(next.firstY);
}
