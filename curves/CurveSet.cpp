#include "curves/CurveSet.h"

#include "curves/CurveSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps to [0, 1]; NaN, which no clamp can place, becomes 0.
float ClampUnit(float y)
{
    if (!(y >= 0.0f)) {
        return 0.0f;
    }
    return y > 1.0f ? 1.0f : y;
}

template <typename Action>
void ForChosenChannels(int channel, Action action)
{
    if (channel == CurveSet::AllChannels) {
        for (int c = 0; c < CurveSet::ChannelCount; ++c) {
            action(c);
        }
    } else if (IsCurveChannel(channel)) {
        action(channel);
    }
}

float ApplyContrast(float y, float t)
{
    if (t > 0.0f) {
        if (y < 0.5f) {
            return y + t * (2.0f * y * y - y);
        }
        const float r = 1.0f - y;
        return y + t * (r - 2.0f * r * r);
    }
    if (y < 0.5f) {
        return y + (-t) * (std::sqrt(0.5f * y) - y);
    }
    return y + (-t) * (1.0f - std::sqrt(0.5f * (1.0f - y)) - y);
}

float Shape(const ToneParams& params, float u)
{
    return params.identity ? u : ClampUnit(params.Apply(u));
}

float ApplyShadows(float y, const ToneParams& params)
{
    const float u = 2.0f * y;
    const float target = 0.5f * Shape(params, u);
    const float w = y < 0.0f ? 0.0f : u * u * (3.0f - 2.0f * u);
    return y + (target - y) * (1.0f - w);
}

float ApplyHighlights(float y, const ToneParams& params)
{
    const float u = 2.0f * y - 1.0f;
    const float target = 0.5f + 0.5f * Shape(params, u);
    const float w = y > 1.0f ? 1.0f : u * u * (3.0f - 2.0f * u);
    return y + (target - y) * w;
}

} // namespace

CurveSet::CurveSet()
{
    for (int c = 0; c < ChannelCount; ++c) {
        selectedX[c] = -1.0f;
        SetToneValues(c, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

void CurveSet::Reset(int channel)
{
    ForChosenChannels(channel, [this](int c) {
        ClearChannel(c);
        selectedX[c] = -1.0f;
        SetToneValues(c, 0.0f, 0.0f, 0.0f, 0.0f);
        InsertPoint(c, 0.0f, 0.0f);
        InsertPoint(c, 1.0f, 1.0f);
    });
}

void CurveSet::SetPoint(int channel, float x, float y)
{
    InsertPoint(channel, x, y);
    segmentsValid = false;
}

float CurveSet::RemovePoint(int channel, float x, bool keepTwo)
{
    auto& points = channels[channel];
    const auto point = points.find(x);
    if (point == points.end()) {
        return 0.0f;
    }
    const float y = point->second;
    if (keepTwo && points.size() <= 2) {
        return y;
    }
    points.erase(point);
    segmentsValid = false;
    if (selectedX[channel] == x) {
        selectedX[channel] = -1.0f;
    }
    return y;
}

int CurveSet::SelectPoint(int channel, float x)
{
    if (x != -1.0f && !channels[channel].contains(x)) {
        return -1;
    }
    selectedX[channel] = x;
    return 0;
}

void CurveSet::GetData(CurveSetData& data) const
{
    data = CurveSetData();
    for (int c = 0; c < ChannelCount; ++c) {
        int n = 0;
        for (const auto& [x, y] : channels[c]) {
            if (n == CurveSetData::MaxPoints) {
                break;
            }
            data.points[c][2 * n] = ClampUnit(x);
            data.points[c][2 * n + 1] = ClampUnit(y);
            ++n;
        }
        if (n < 2) {
            n = 2;
            data.points[c][0] = 0.0f;
            data.points[c][1] = 0.0f;
            data.points[c][2] = 1.0f;
            data.points[c][3] = 1.0f;
        }
        data.count[c] = n;
        data.midtones[c] = midtones[c];
        data.contrast[c] = contrast[c];
        data.shadows[c] = shadows[c];
        data.highlights[c] = highlights[c];
    }
}

void CurveSet::SetData(const CurveSetData& data, int channel)
{
    ForChosenChannels(channel, [this, &data](int c) {
        ClearChannel(c);
        const int n = std::min(data.count[c], CurveSetData::MaxPoints);
        for (int i = 0; i < n; ++i) {
            InsertPoint(c, data.points[c][2 * i], data.points[c][2 * i + 1]);
        }
        SetToneValues(c, data.midtones[c], data.contrast[c], data.shadows[c], data.highlights[c]);
    });
}

float CurveSet::EvaluateCurve(int channel, float x)
{
    if (!segmentsValid) {
        for (int c = 0; c < ChannelCount; ++c) {
            BuildSegments(c);
        }
        segmentsValid = true;
    }
    const auto& points = channels[channel];
    if (points.empty()) {
        // A channel without points (from a malformed curve text) is the identity line.
        return ClampUnit(x);
    }
    const auto& first = *points.begin();
    const auto& last = *points.rbegin();
    if (x <= first.first) {
        return first.second;
    }
    if (x >= last.first) {
        return last.second;
    }
    return SegmentValue(channel, x);
}

float CurveSet::Evaluate(int channel, float x)
{
    float y = EvaluateCurve(channel, x);
    if (contrast[channel] != 0.0f) {
        y = ClampUnit(ApplyContrast(y, contrast[channel]));
    }
    if (shadows[channel] != 0.0f && y < 0.5f) {
        y = ClampUnit(ApplyShadows(y, shadowParams[channel]));
    }
    if (midtones[channel] != 0.0f && !midtoneParams[channel].identity) {
        y = ClampUnit(midtoneParams[channel].Apply(y));
    }
    if (highlights[channel] != 0.0f && y > 0.5f) {
        y = ClampUnit(ApplyHighlights(y, highlightParams[channel]));
    }
    return y;
}

bool CurveSet::IsActive() const
{
    for (int c = 0; c < ChannelCount; ++c) {
        if (IsChannelActive(c)) {
            return true;
        }
    }
    return false;
}

bool CurveSet::IsChannelActive(int channel) const
{
    const auto& points = channels[channel];
    if (points.size() != 2) {
        return true;
    }
    const auto& first = *points.begin();
    const auto& last = *points.rbegin();
    const bool identityPoints =
        first.first == 0.0f && first.second == 0.0f && last.first == 1.0f && last.second == 1.0f;
    return !identityPoints || HasToneValues(channel);
}

bool CurveSet::HasToneValues(int channel) const
{
    return midtones[channel] != 0.0f || contrast[channel] != 0.0f || shadows[channel] != 0.0f ||
           highlights[channel] != 0.0f;
}

void CurveSet::BuildSegments(int channel)
{
    segments[channel].clear();
    const CurvePoints points(channels[channel].begin(), channels[channel].end());
    FitCubicSpline(points, segments[channel]);
    segmentsValid = true;
}

void CurveSet::ClearChannel(int channel)
{
    channels[channel].clear();
    segments[channel].clear();
    segmentsValid = false;
}

// A NaN x has no place in the ordered points and is left out.
void CurveSet::InsertPoint(int channel, float x, float y)
{
    if (!std::isnan(x)) {
        channels[channel].insert_or_assign(x, y);
    }
}

void CurveSet::SetToneValues(int channel, float midtone, float contrastValue, float shadow, float highlight)
{
    midtones[channel] = midtone;
    contrast[channel] = contrastValue;
    shadows[channel] = shadow;
    highlights[channel] = highlight;
    midtoneParams[channel] = MakeToneParams(midtone, MidtoneStrength(midtone));
    shadowParams[channel] = MakeToneParams(shadow, ShadowStrength(shadow));
    highlightParams[channel] = MakeToneParams(highlight, HighlightStrength(highlight));
}

// The first segment holding x answers, so at a shared knot the left one does.
float CurveSet::SegmentValue(int channel, float x) const
{
    for (const CurveSegment& s : segments[channel]) {
        if (s.x0 <= x && x <= s.x1) {
            return ClampUnit(((s.c3 * x + s.c2) * x + s.c1) * x + s.c0);
        }
    }
    return 0.0f;
}
