/*
 * Turns setting texts into numbers. Doubles are tried first in the current locale and then in the
 * C locale, with group separators rejected, and non-finite results are refused. Ints are built on
 * that parse, while key ids use QString's own base-10 conversion.
 */
#include "filter/SettingValueText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

std::optional<double> ParseInLocale(QLocale locale, const QString& text)
{
    // With this option "1,000" is no number in an English locale, instead of being read as one
    // thousand.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<double> ParseSettingDouble(const QString& text)
{
    std::optional<double> value = ParseInLocale(QLocale(), text);
    if (!value) {
        value = ParseInLocale(QLocale::c(), text);
    }
    // A value that is not finite is refused even when a locale accepted it.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseSettingTruncatedInt(const QString& text)
{
    const std::optional<double> value = ParseSettingDouble(text);
    if (!value) {
        return std::nullopt;
    }
    const double truncated = std::trunc(*value);
    // The range is checked after truncation: "2147483647.9" gives 2147483647, while "2147483648"
    // is refused.
    if (truncated < std::numeric_limits<int>::min() || truncated > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(truncated);
}

std::optional<int> ParseSettingKeyId(const QString& text)
{
    bool ok = false;
    // Base 10 only; a minus sign makes the conversion fail.
    const uint key = text.toUInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<int>(key);
}
