/*
 * Reads a previous-version XML setting as a stream. The output starts as a copy of the neutral
 * values, and each start element is dispatched by name. The root `setting` element may supply name
 * and category texts, `lang` elements add language texts, and each `param` element overwrites one
 * existing key, converted to the type of that key's neutral value. A fatal param problem or an XML
 * error ends the read with false; unknown keys are reported and skipped.
 */
#include "filter/PreviousVersionSetting.h"

#include "core/parameters/MetaKeys.h"
#include "filter/LocaleName.h"
#include "filter/SettingElements.h"
#include "filter/SettingValueText.h"

#include <QXmlStreamReader>

#include <optional>

namespace {

// Files without a version keep the name and category on the root element, in the user's language.
void ReadRootElement(const QXmlStreamReader& reader, ParameterMap* out)
{
    const QString version = SettingAttribute(reader, QStringLiteral("qmxml_version"));
    // A version that does not parse counts as 0: qmxml_version="2" returns here, while "0" goes on
    // to read the attributes.
    if (ParseSettingDouble(version).value_or(0.0) != 0.0) {
        return;
    }
    // The texts are filed under the current locale because such files carry them in the user's
    // language.
    const QString locale = CurrentLocaleName();
    SetLanguageText(out, KeySEls, locale, SettingAttribute(reader, QStringLiteral("name")));
    SetLanguageText(out, KeySElc, locale, SettingAttribute(reader, QStringLiteral("category")));
}

std::optional<int> ParseStrictInt(const QString& text)
{
    bool ok = false;
    // Plain decimal text is taken as it is; other text, such as "3.7", goes to
    // ParseSettingTruncatedInt.
    const int value = text.toInt(&ok, 10);
    if (ok) {
        return value;
    }
    return ParseSettingTruncatedInt(text);
}

// Replaces the key's neutral value by the text converted to the same kind; false, with its
// error line, when a number does not convert.
bool ConvertByNeutralKind(int key, const QString& text, ParameterMap* out, QString* errorText)
{
    // The key is known to exist, and the reference lets each case overwrite the neutral value in
    // place.
    QVariant& value = (*out)[key];
    std::optional<QVariant> number;
    QString kindName;
    // The neutral value's type picks the parse: a neutral 0.5 makes the text parse as a double, a
    // neutral 3 as an int.
    switch (value.typeId()) {
    case QMetaType::Int:
        number = ToVariant(ParseStrictInt(text));
        kindName = QStringLiteral("int");
        break;
    case QMetaType::Double:
        number = ToVariant(ParseSettingDouble(text));
        kindName = QStringLiteral("double");
        break;
    case QMetaType::QString:
        value = text;
        return true;
    case QMetaType::Bool:
        value = QVariant(text).toBool(); // false for "", "0" and "false" in any case
        return true;
    // Other kinds, such as maps, keep their neutral value and the text is ignored.
    default:
        return true;
    }
    if (!number) {
        // Example: text "abc" for int key 12 appends: could not convert "abc" to int for key 12.
        errorText->append(
            QStringLiteral("could not convert \"%1\" to %2 for key %3\n").arg(text, kindName, QString::number(key)));
        return false;
    }
    value = *number;
    return true;
}

// Reads one `param` element; false, with its error line, when the setting cannot be used.
bool ReadParam(QXmlStreamReader& reader, ParameterMap* out, QString* errorText)
{
    const QString keyText = SettingAttribute(reader, QStringLiteral("keyid"));
    const std::optional<int> key = ParseSettingKeyId(keyText);
    if (!key) {
        errorText->append(QStringLiteral("keyid \"%1\" was not a number\n").arg(keyText));
        return false;
    }
    // A key the filter does not have is reported but not fatal; reading goes on.
    if (!out->contains(*key)) {
        errorText->append(QStringLiteral("keyid %1 does not exist in the new settings\n").arg(*key));
        return true;
    }
    // The value must be the very next token, so an empty element such as <param keyid="5"></param>
    // yields EndElement and fails the whole setting.
    if (reader.readNext() != QXmlStreamReader::Characters) {
        errorText->append(QStringLiteral("There were no characters for keyid \"%1\" \n").arg(keyText));
        return false;
    }
    return ConvertByNeutralKind(*key, reader.text().toString(), out, errorText);
}

} // namespace

bool ReadPreviousVersionSetting(const QString& settingText, const ParameterMap& neutralValues, ParameterMap* out,
                                QString* errorText)
{
    *out = neutralValues;
    QXmlStreamReader reader(settingText);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (reader.name() == QLatin1String("setting")) {
            ReadRootElement(reader, out);
        } else if (reader.name() == QLatin1String("lang")) {
            ReadLanguageEntry(reader, out);
        } else if (reader.name() == QLatin1String("param") && !ReadParam(reader, out, errorText)) {
            return false;
        }
    }
    // Malformed XML ends the loop with an error and rejects the setting, even after params were
    // read.
    if (reader.hasError()) {
        errorText->append(QStringLiteral("Error found while trying to read setting\n"));
        return false;
    }
    return true;
}
