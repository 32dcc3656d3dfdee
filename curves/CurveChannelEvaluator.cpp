#include "curves/CurveChannelEvaluator.h"

#include "curves/CurveSet.h"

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
}
