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
