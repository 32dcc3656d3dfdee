/*
 * Implements the typed getters. Each looks the key up once and converts the value by a rule for
 * the requested kind. When the key is missing or the conversion fails, it falls back to that
 * kind's default-constructed value. Doubles and strings get rules of their own, and every other
 * stored kind goes through QVariant's conversion.
 */
#include "core/parameters/ParameterGetters.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Kinds without a rule of their own convert by the variant's conversions.
template <typename T>
std::optional<T> ConvertByVariant(const QVariant& value)
{
    // The value is copied first because convert changes the variant it runs on, and the map's
    // value must stay untouched.
    QVariant converted(value);
    if (!converted.convert(QMetaType::fromType<T>())) {
        return std::nullopt;
    }
    return converted.value<T>();
}

// Nearest integer, halves upwards (2.5 -> 3, -2.5 -> -2); nothing when not finite or out of range.
std::optional<int> RoundToInt(double value)
{
    // RoundToInt(2.5) floors to 2 with remainder 0.5, giving 3; -2.5 floors to -3 with remainder
    // 0.5, giving -2.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    double rounded = std::floor(value);
    if (value - rounded >= 0.5) {
        rounded += 1.0;
    }
    // The cast below is undefined for a double outside int's range, so such values read as
    // nothing.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

std::optional<int> ToInt(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return RoundToInt(value.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        // The text is parsed in base 10, so "0x10" or "1.5" fail and the getter returns 0.
        const int parsed = value.toString().toInt(&ok, 10);
        return ok ? std::optional<int>(parsed) : std::nullopt;
    }
    default:
        return ConvertByVariant<int>(value);
    }
}

std::optional<double> ToDouble(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double parsed = value.toString().toDouble(&ok);
        // "nan" and "inf" parse, but are no amount a filter can use.
        return ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
    }
    default:
        return ConvertByVariant<double>(value);
    }
}

std::optional<bool> ToBool(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString();
        // Empty text, "0" and any case of "false" read false; every other text, "no" included,
        // reads true.
        return !(text.isEmpty() || text == QLatin1String("0") ||
                 text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    default:
        return ConvertByVariant<bool>(value);
    }
}

std::optional<QString> ToString(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        // At most 15 significant digits, as in setting files.
        const double number = value.toDouble();
        // Infinities and NaN convert to no string, so the getter returns an empty one.
        return std::isfinite(number) ? std::optional<QString>(QString::number(number, 'g', 15)) : std::nullopt;
    }
    case QMetaType::Int:
        return QString::number(value.toInt());
    default:
        return ConvertByVariant<QString>(value);
    }
}

template <typename T>
T ReadParameter(const ParameterMap& map, int key, std::optional<T> (*convert)(const QVariant&))
{
    const auto entry = map.constFind(key);
    if (entry == map.constEnd()) {
        return T();
    }
    // value_or makes a failed conversion read the same as a missing key.
    return convert(entry.value()).value_or(T());
}

} // namespace

int GetIntParameter(const ParameterMap& map, int key)
{
    return ReadParameter(map, key, ToInt);
}

double GetDoubleParameter(const ParameterMap& map, int key)
{
    return ReadParameter(map, key, ToDouble);
}

bool GetBoolParameter(const ParameterMap& map, int key)
{
    return ReadParameter(map, key, ToBool);
}

QString GetStringParameter(const ParameterMap& map, int key)
{
    return ReadParameter(map, key, ToString);
}
