/*
 * Converts one channel of a CurveSetData to and from its one-line text form. Writing limits the
 * point count to 0 to 25 and prints numbers %g-like. Reading accepts a line only when its first
 * word is the channel's own prefix. It then takes the fields by position, and a missing or
 * unreadable number reads as 0.
 */
#include "curves/CurveSetData.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QString Prefixes[CurveSetData::ChannelCount] = {QStringLiteral("RGBCurve:"), QStringLiteral("RedCurve:"),
                                                      QStringLiteral("GreenCurve:"), QStringLiteral("BlueCurve:")};

// Keeps every loop within the 25 points the arrays hold: 30 becomes 25 and -3 becomes 0.
int LimitCount(int count)
{
    return std::clamp(count, 0, CurveSetData::MaxPoints);
}

// Like the C conversion %g in the C locale: six significant digits, no trailing zeros.
QString FormatNumber(float value)
{
    char buffer[32];
    // The float is widened to double first, so 0.1f, as double 0.100000001490116, prints as 0.1 at
    // six digits. to_chars writes no terminating zero, so the length comes from result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::general, 6);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A part that is missing or not a finite number reads as 0.
float ReadFloat(const QStringList& parts, int index)
{
    if (index >= parts.size()) {
        return 0.0f;
    }
    bool ok = false;
    const float value = parts[index].toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

int ReadInt(const QStringList& parts, int index)
{
    if (index >= parts.size()) {
        return 0;
    }
    bool ok = false;
    const int value = parts[index].toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

bool IsCurveChannel(int channel)
{
    return channel >= 0 && channel < CurveSetData::ChannelCount;
}

QString CurveChannelPrefix(int channel)
{
    return IsCurveChannel(channel) ? Prefixes[channel] : QString();
}

QString CurveSetData::ChannelToText(int channel) const
{
    if (!IsCurveChannel(channel)) {
        return QString();
    }
    const int n = LimitCount(count[channel]);
    // An identity master channel with neutral tone values gives "RGBCurve: 2 0 0 0 0 0 0 1 1".
    QString text =
        QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(Prefixes[channel], QString::number(n), FormatNumber(midtones[channel]),
                 FormatNumber(contrast[channel]), FormatNumber(shadows[channel]), FormatNumber(highlights[channel]));
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral(" %1 %2").arg(FormatNumber(points[channel][2 * i]),
                                             FormatNumber(points[channel][2 * i + 1]));
    }
    return text;
}

void CurveSetData::ChannelFromText(int channel, const QString& text)
{
    if (!IsCurveChannel(channel)) {
        return;
    }
    // Skipping empty parts lets runs of spaces through without shifting the positional fields.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first() != Prefixes[channel]) {
        return;
    }
    count[channel] = LimitCount(ReadInt(parts, 1));
    midtones[channel] = ReadFloat(parts, 2);
    contrast[channel] = ReadFloat(parts, 3);
    shadows[channel] = ReadFloat(parts, 4);
    highlights[channel] = ReadFloat(parts, 5);
    for (int i = 0; i < count[channel]; ++i) {
        const int xIndex = 6 + 2 * i;
        // A pair cut short keeps that point's previous values while the count still includes it:
        // "RedCurve: 3 0 0 0 0 0 0 1 1" sets count 3 but writes only two points.
        if (xIndex + 1 < parts.size()) {
            points[channel][2 * i] = ReadFloat(parts, xIndex);
            points[channel][2 * i + 1] = ReadFloat(parts, xIndex + 1);
        }
    }
}
