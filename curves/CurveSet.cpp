/*
 * Keeps, for each channel, an ordered map of curve points keyed by x, a selected x, four tone
 * values with the parameters made from them, and cubic segments fitted to the points. Every point
 * edit clears segmentsValid, and ChannelEvaluator refits all channels before it hands out an
 * evaluator, which points into that channel's segment vector. Picks from a colour rebuild channel
 * end points through RemovePoint and SetPoint. GetData and SetData copy to and from the fixed-size
 * CurveSetData.
 */
#include "curves/CurveSet.h"

#include "core/support/QMColor.h"
#include "curves/CurveSpline.h"
#include "curves/ToneSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// AllChannels runs action on every channel in order, a channel that IsCurveChannel accepts runs it
// on that one alone, and any other value runs nothing.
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

// A colour component as the picks read it: its low eight bits, 0 to 255.
int PickedValue(std::int16_t component)
{
    // The int16 is promoted to int before masking, so -1 gives 255 and 0x1FF gives 255.
    return component & 0xFF;
}

} // namespace

// -1 in selectedX means no point is selected, as SelectPoint treats it. The channels start with no
// points at all, which Curve evaluates as the clamped identity.
CurveSet::CurveSet()
{
    for (int c = 0; c < ChannelCount; ++c) {
        selectedX[c] = -1.0f;
        SetToneValues(c, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// The two inserted end points leave segmentsValid false, since ClearChannel cleared it.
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

// The flag is cleared even when InsertPoint drops a NaN x.
void CurveSet::SetPoint(int channel, float x, float y)
{
    InsertPoint(channel, x, y);
    segmentsValid = false;
}

// Returns the y of the point at exactly x, or 0 when no key equals x. With keepTwo, a channel of
// two or fewer points keeps the point but still reports its y.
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

// Returns -1 and keeps the old selection when x is not an existing key; -1 itself always
// deselects.
int CurveSet::SelectPoint(int channel, float x)
{
    if (x != -1.0f && !channels[channel].contains(x)) {
        return -1;
    }
    selectedX[channel] = x;
    return 0;
}

// At most MaxPoints points are written, lowest x first, each clamped to [0, 1]. With fewer than
// two, the identity pair overwrites slot 0, so a single point is lost. Tone values are copied
// unclamped.
void CurveSet::GetData(CurveSetData& data) const
{
    data = CurveSetData();
    for (int c = 0; c < ChannelCount; ++c) {
        int n = 0;
        for (const auto& [x, y] : channels[c]) {
            if (n == CurveSetData::MaxPoints) {
                break;
            }
            data.points[c][2 * n] = ToneSteps::ClampUnit(x);
            data.points[c][2 * n + 1] = ToneSteps::ClampUnit(y);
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

// A count at or below 0 inserts no points, and a repeated x keeps the later y. Selection is left
// as it was.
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

// Non-const because segments are rebuilt lazily. Any edit since the last build refits every
// channel, not only the one asked for.
CurveChannelEvaluator CurveSet::ChannelEvaluator(int channel)
{
    if (!segmentsValid) {
        for (int c = 0; c < ChannelCount; ++c) {
            BuildSegments(c);
        }
        segmentsValid = true;
    }
    return CurveChannelEvaluator(*this, channel);
}

float CurveSet::EvaluateCurve(int channel, float x)
{
    return ChannelEvaluator(channel).Curve(x);
}

float CurveSet::Evaluate(int channel, float x)
{
    return ChannelEvaluator(channel)(x);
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

// Any point count other than two, zero included, counts as active. Two points count as inactive
// only when they are exactly (0, 0) and (1, 1) and no tone value is set.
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

// Monochrome picks feed only channel 0 from the gray conversion. Otherwise channel c reads colour
// component c - 1.
template <typename Action>
void CurveSet::ForPickedChannels(const QMColor& colour, bool monochrome, Action action)
{
    if (monochrome) {
        action(0, PickedValue(colour.ConvertedTo(QMColor::Gray)[0]));
        return;
    }
    for (int c = 1; c < ChannelCount; ++c) {
        action(c, PickedValue(colour.components[c - 1]));
    }
}

// Ensures at least two points, so begin and rbegin are distinct entries for the picks.
void CurveSet::PrepareForPick(int channel)
{
    selectedX[channel] = -1.0f;
    if (channels[channel].size() < 2) {
        ClearChannel(channel);
        InsertPoint(channel, 0.0f, 0.0f);
        InsertPoint(channel, 1.0f, 1.0f);
    }
}

void CurveSet::PickBlack(const QMColor& colour, bool monochrome)
{
    ForPickedChannels(colour, monochrome, [this](int c, int v) { PickBlackChannel(c, v); });
}

void CurveSet::PickWhite(const QMColor& colour, bool monochrome)
{
    ForPickedChannels(colour, monochrome, [this](int c, int v) { PickWhiteChannel(c, v); });
}

// Drops the lowest points until only the highest remains, then puts black at c. For example, value
// 51 gives c = 0.2; from (0,0),(1,1) this leaves (1,1) and adds (0.2,0). A remaining point at or
// left of c moves to c + 0.05, capped at 1.
void CurveSet::PickBlackChannel(int channel, int value)
{
    PrepareForPick(channel);
    auto& points = channels[channel];
    while (points.begin()->first != points.rbegin()->first) {
        RemovePoint(channel, points.begin()->first, false);
    }
    const float c = std::min(0.95f, float(value) / 255.0f);
    const auto [x, y] = *points.begin();
    if (x <= c) {
        RemovePoint(channel, x, false);
        SetPoint(channel, std::min(1.0f, c + 0.05f), y);
    }
    SetPoint(channel, c, 0.0f);
}

// Mirrors PickBlackChannel from the top. For example, value 204 gives c = 0.8; from (0,0),(1,1)
// this leaves (0,0) and adds (0.8,1).
void CurveSet::PickWhiteChannel(int channel, int value)
{
    PrepareForPick(channel);
    auto& points = channels[channel];
    while (points.begin()->first != points.rbegin()->first) {
        RemovePoint(channel, points.rbegin()->first, false);
    }
    const float c = std::max(0.05f, float(value) / 255.0f);
    const auto [x, y] = *points.begin();
    if (x >= c) {
        RemovePoint(channel, x, false);
        SetPoint(channel, std::max(0.0f, c - 0.05f), y);
    }
    SetPoint(channel, c, 1.0f);
}

// g is the mean of the three components as a fraction of 255.
void CurveSet::PickGray(const QMColor& colour)
{
    const int sum =
        PickedValue(colour.components[0]) + PickedValue(colour.components[1]) + PickedValue(colour.components[2]);
    const float g = float(sum) / 3.0f / 255.0f;
    for (int channel = 1; channel < ChannelCount; ++channel) {
        PrepareForPick(channel);
        auto& points = channels[channel];
        while (points.size() > 2) {
            RemovePoint(channel, std::next(points.begin())->first, false);
        }
        const auto [x0, y0] = *points.begin();
        const auto [x1, y1] = *points.rbegin();
        const float c = float(PickedValue(colour.components[channel - 1])) / 255.0f;
        // Reads the component's y on the straight line between the end points, clamped to [0.05,
        // 0.95]. The new point takes that fraction of the x span and fraction g of the y span. For
        // example, ends (0,0),(1,1), component 128 and g = 0.4 give (0.502, 0.4).
        const float t = std::clamp((c - x0) / (x1 - x0), 0.0f, 1.0f);
        const float yc = y0 + (y1 - y0) * t;
        const float u = std::clamp(yc, 0.05f, 0.95f);
        SetPoint(channel, x0 + u * (x1 - x0), y0 + g * (y1 - y0));
    }
}

void CurveSet::BuildSegments(int channel)
{
    // The map is copied into CurvePoints and fitted afresh into the cleared vector.
    segments[channel].clear();
    const CurvePoints points(channels[channel].begin(), channels[channel].end());
    FitCubicSpline(points, segments[channel]);
    segmentsValid = true;
}

void CurveSet::ClearChannel(int channel)
{
    // Selection and tone values are left as they were.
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
    // The params are made here once, so each evaluator copies them rather than recomputing.
    // Contrast has no params and is used raw.
    midtones[channel] = midtone;
    contrast[channel] = contrastValue;
    shadows[channel] = shadow;
    highlights[channel] = highlight;
    midtoneParams[channel] = MakeToneParams(midtone, MidtoneStrength(midtone));
    shadowParams[channel] = MakeToneParams(shadow, ShadowStrength(shadow));
    highlightParams[channel] = MakeToneParams(highlight, HighlightStrength(highlight));
}
