#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Conversions of the texts found in setting files. Setting files come from outside, so a
// number that is not finite, or that does not fit an int where an int is wanted, is no number.

// A floating-point number in the current locale's form (without group separators) or in the
// C form with a point.
std::optional<double> ParseSettingDouble(const QString& text);

// A floating-point number truncated toward zero to an int.
std::optional<int> ParseSettingTruncatedInt(const QString& text);

// A parameter key written as an unsigned base-10 number, taken as the 32-bit key.
std::optional<int> ParseSettingKeyId(const QString& text);

// The value as a variant, or nothing.
template <typename T>
std::optional<QVariant> ToVariant(const std::optional<T>& value)
{
    if (!value) {
        return std::nullopt;
    }
    return QVariant(*value);
}
