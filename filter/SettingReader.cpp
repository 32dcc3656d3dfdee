/*
 * Reads setting documents from a file or a string with a QXmlStreamReader, walking every token and
 * acting only on `setting`, `lang` and `param` start elements. The header readers gather `lang`
 * entries into a scratch map and check the root's version, product and filter class. The full
 * parsers merge `lang` entries and converted `param` values into the caller's map. Both paths end
 * in ResolveLocalizedText, which picks one locale from the SEls map and copies its texts into
 * SEna, SEca and SEde. Parameter texts are converted by the type their key has in
 * ParameterRegistry.
 */
#include "filter/SettingReader.h"

#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterRegistry.h"
#include "filter/LocaleName.h"
#include "filter/ProductIdentity.h"
#include "filter/SettingElements.h"
#include "filter/SettingValueText.h"

#include <QFile>
#include <QXmlStreamReader>

#include <optional>

namespace {

// The version is parsed as a number, so "1" and "1.0" both match, and so does "1,0" in a locale
// with a decimal comma; a missing attribute parses to nothing and fails.
bool HasCurrentVersion(const QXmlStreamReader& reader)
{
    const QString version = SettingAttribute(reader, QStringLiteral("qmxml_version"));
    return ParseSettingDouble(version) == 1.0;
}

// Only start tokens count, so end tags and text of the same name are passed over.
bool IsStartOf(const QXmlStreamReader& reader, const QString& name)
{
    return reader.tokenType() == QXmlStreamReader::StartElement && reader.name() == name;
}

// The value of a parameter text by the key's registered type; nothing when it does not convert.
std::optional<QVariant> ConvertByRegisteredType(int key, const QString& text)
{
    // Bool takes only the exact lowercase text true as true; "1" or "TRUE" is stored as false
    // rather than dropped. Int truncates, so "7.9" gives 7 and "-7.9" gives -7, and an unparsable
    // or out-of-range number gives nothing. A key whose registered type is none of these four has
    // its value dropped.
    switch (ParameterRegistry::GetType(key)) {
    case QMetaType::QString:
        return QVariant(text);
    case QMetaType::Int:
        return ToVariant(ParseSettingTruncatedInt(text));
    case QMetaType::Double:
        return ToVariant(ParseSettingDouble(text));
    case QMetaType::Bool:
        return QVariant(text == QLatin1String("true"));
    default:
        return std::nullopt;
    }
}

// Reads one `param` element; false when its key is no number.
bool ReadParam(QXmlStreamReader& reader, ParameterMap* map)
{
    // A missing or non-numeric keyid makes the caller stop reading and empty the whole map.
    const std::optional<int> key = ParseSettingKeyId(SettingAttribute(reader, QStringLiteral("keyid")));
    if (!key) {
        return false;
    }
    // Moves to the token right after the start tag: an empty element such as <param keyid="5"/>
    // yields an EndElement here and leaves the key untouched. Only text that directly follows the
    // tag is taken as the value.
    if (reader.readNext() != QXmlStreamReader::Characters) {
        return true;
    }
    const std::optional<QVariant> value = ConvertByRegisteredType(*key, reader.text().toString());
    // A value that does not convert leaves whatever the map already held for the key.
    if (value) {
        map->insert(*key, *value);
    }
    return true;
}

} // namespace

bool ReadSettingFileHeader(const QString& filePath, const QString& expectedClassName, QString* name, QString* category,
                           QString* description)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QXmlStreamReader reader(&file);
    // The reader pulls from the file as it goes, so the QFile must outlive the whole header read;
    // both live in this frame.
    return ReadSettingHeader(reader, expectedClassName, name, category, description);
}

bool ReadSettingHeader(QXmlStreamReader& reader, const QString& expectedClassName, QString* name, QString* category,
                       QString* description)
{
    // Language entries go into a scratch map rather than the caller's, since only the resolved
    // texts are handed back.
    ParameterMap languages;
    // Reads on after the `setting` element to the end, because `lang` elements may stand anywhere
    // in the document.
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (IsStartOf(reader, QStringLiteral("setting"))) {
            if (!HasCurrentVersion(reader)) {
                return false;
            }
            if (SettingAttribute(reader, QStringLiteral("set")) != ProductName() ||
                SettingAttribute(reader, QStringLiteral("filter")) != expectedClassName) {
                name->clear();
                category->clear();
                return false;
            }
        } else if (IsStartOf(reader, QStringLiteral("lang"))) {
            ReadLanguageEntry(reader, &languages);
        }
    }
    // Cleared before the final checks so that a failure from here on leaves no stale name or
    // category in the caller's strings.
    name->clear();
    category->clear();
    // ResolveLocalizedText fails only when no `lang` entry had both a locale and a name.
    if (reader.hasError() || !ResolveLocalizedText(&languages)) {
        return false;
    }
    *name = languages.value(KeySEna).toString();
    *category = languages.value(KeySEca).toString();
    *description = languages.value(KeySEde).toString();
    return true;
}

bool LoadSettingFile(const QString& filePath, ParameterMap* map)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QXmlStreamReader reader(&file);
    return ParseSettingXml(reader, map);
}

bool ParseSettingString(const QString& document, ParameterMap* map)
{
    QXmlStreamReader reader(document);
    return ParseSettingXml(reader, map);
}

bool ParseSettingXml(QXmlStreamReader& reader, ParameterMap* map)
{
    // badKey ends the loop at the first bad `param`, so no later element is read.
    bool badKey = false;
    while (!reader.atEnd() && !reader.hasError() && !badKey) {
        reader.readNext();
        if (IsStartOf(reader, QStringLiteral("setting"))) {
            if (!HasCurrentVersion(reader)) {
                return false;
            }
        } else if (IsStartOf(reader, QStringLiteral("lang"))) {
            ReadLanguageEntry(reader, map);
        } else if (IsStartOf(reader, QStringLiteral("param"))) {
            badKey = !ReadParam(reader, map);
        }
    }
    // Clearing also drops entries the map held before this call, not only those read here.
    if (reader.hasError() || badKey) {
        map->clear();
        return false;
    }
    // The texts of the chosen locale go into the same map as the parameters.
    return ResolveLocalizedText(map);
}

bool ResolveLocalizedText(ParameterMap* map)
{
    // SEna and SEca are reset first, so a map without languages keeps no texts from an earlier
    // resolution.
    map->insert(KeySEna, QString());
    map->insert(KeySEca, QString());
    const QVariantMap names = map->value(KeySEls).toMap();
    QString locale = CurrentLocaleName();
    // Example: with locales de_DE and fr_FR and a current locale of en_GB, neither en_GB nor en_US
    // is present, so de_DE is taken as the first key in the QVariantMap's sorted order.
    if (!names.contains(locale)) {
        if (names.contains(QStringLiteral("en_US"))) {
            locale = QStringLiteral("en_US");
        } else if (names.isEmpty()) {
            return false;
        } else {
            locale = names.firstKey();
        }
    }
    map->insert(KeySEna, names.value(locale).toString());
    // Category and description are looked up under the locale chosen from the names; a locale
    // missing from SElc or SEld gives an empty text.
    map->insert(KeySEca, map->value(KeySElc).toMap().value(locale).toString());
    map->insert(KeySEde, map->value(KeySEld).toMap().value(locale).toString());
    return true;
}
