#pragma once

#include <QString>

// Flat, fixed-size copy of a tone curve of four channels (0 master, 1 red, 2 green, 3 blue).
// Channel c's point i is x = points[c][2i], y = points[c][2i + 1]. Each channel has a one-line
// text form: prefix, point count, midtones, contrast, shadows, highlights, then x and y per point.
struct CurveSetData
{
    static constexpr int ChannelCount = 4;
    static constexpr int MaxPoints = 25;

    float points[ChannelCount][2 * MaxPoints] = {};
    int count[ChannelCount] = {};
    float midtones[ChannelCount] = {};
    float contrast[ChannelCount] = {};
    float shadows[ChannelCount] = {};
    float highlights[ChannelCount] = {};

    QString ChannelToText(int channel) const;
    void ChannelFromText(int channel, const QString& text);

    bool operator==(const CurveSetData&) const = default;
};

bool IsCurveChannel(int channel);

// "RGBCurve:", "RedCurve:", "GreenCurve:" or "BlueCurve:".
QString CurveChannelPrefix(int channel);
