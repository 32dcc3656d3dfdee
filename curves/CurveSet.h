#pragma once

#include "curves/CurveChannelEvaluator.h"
#include "curves/CurveSegment.h"
#include "curves/CurveSetData.h"
#include "curves/ToneParams.h"

class QMColor;

#include <map>
#include <vector>

// The live tone curve: four channel curves (0 master, 1 red, 2 green, 3 blue), each a natural
// cubic spline through its control points, bent further by four tone values in [-1, 1].
// Segments are rebuilt for all channels on the first evaluation after a change of points.
// Not safe to share between threads: evaluation rebuilds stale segments in place.
class CurveSet
{
public:
    static constexpr int ChannelCount = CurveSetData::ChannelCount;
    static constexpr int AllChannels = -1;

    // Four channels without points, no selection, all tone values 0.
    CurveSet();

    // Gives the channel (or all, with AllChannels) the identity curve (0, 0), (1, 1), neutral
    // tone values and no selection.
    void Reset(int channel);
    // Inserts the point or replaces the y at x; no clamping, no limit on the number of points.
    void SetPoint(int channel, float x, float y);
    // Removes the point at x and returns its y. With keepTwo a channel of two points or fewer
    // keeps them. An x that is not a point changes nothing and gives 0.
    float RemovePoint(int channel, float x, bool keepTwo);
    // Selects the point at x, or nothing with x = -1; 0 on success, -1 when x is no point.
    int SelectPoint(int channel, float x);

    // Flat copy: per channel 2 to 25 points in ascending x, clamped to [0, 1]; a channel with
    // fewer than two points is written as the identity curve.
    void GetData(CurveSetData& data) const;
    // Replaces the points and tone values of the channel (or all); keeps the selection.
    void SetData(const CurveSetData& data, int channel);

    // The channel ready for evaluating many values, its segments built; valid until the next
    // change of the set.
    CurveChannelEvaluator ChannelEvaluator(int channel);
    // Curve value followed by the tone steps contrast, shadows, midtones, highlights.
    float Evaluate(int channel, float x);
    // Curve value alone. A channel without points evaluates as the identity line.
    float EvaluateCurve(int channel, float x);

    // Whether any channel, or the given one, differs from the identity curve.
    bool IsActive() const;
    bool IsChannelActive(int channel) const;
    bool HasToneValues(int channel) const;

    // Colour picks: the picked value becomes output 0 (black) or 1 (white) in the red, green and
    // blue channels, or with monochrome in the master channel by the colour's grey level; the grey
    // pick moves each colour channel's picked component onto the colour's grey level. A channel
    // of fewer than two points is taken as the identity curve; the changed channels lose their
    // selection, the tone values stay.
    void PickBlack(const QMColor& colour, bool monochrome);
    void PickGray(const QMColor& colour);
    void PickWhite(const QMColor& colour, bool monochrome);

    void BuildSegments(int channel);

    std::map<float, float> channels[ChannelCount];
    float selectedX[ChannelCount];
    float midtones[ChannelCount];
    float contrast[ChannelCount];
    float shadows[ChannelCount];
    float highlights[ChannelCount];
    ToneParams midtoneParams[ChannelCount];
    ToneParams highlightParams[ChannelCount];
    ToneParams shadowParams[ChannelCount];
    std::vector<CurveSegment> segments[ChannelCount];
    bool segmentsValid = false;

private:
    void ClearChannel(int channel);
    void InsertPoint(int channel, float x, float y);
    void SetToneValues(int channel, float midtone, float contrastValue, float shadow, float highlight);
    // The channels a black or white pick changes, each with its picked value 0 to 255.
    template <typename Action>
    void ForPickedChannels(const QMColor& colour, bool monochrome, Action action);
    void PrepareForPick(int channel);
    void PickBlackChannel(int channel, int value);
    void PickWhiteChannel(int channel, int value);
};
