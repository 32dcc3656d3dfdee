#include "filter/SettingElements.h"

#include "core/parameters/MetaKeys.h"

#include <QXmlStreamReader>

QString SettingAttribute(const QXmlStreamReader& reader, const QString& name)
{
    return reader.attributes().value(name).toString();
}

// The language map is taken out of the parameter map while it changes, so it is changed in place
// instead of being copied for every entry.
void SetLanguageText(ParameterMap* map, int key, const QString& locale, const QString& text)
{
    QVariant& stored = (*map)[key];
    QVariantMap texts = stored.toMap();
    stored = QVariant();
    texts.insert(locale, text);
    stored = texts;
}

void ReadLanguageEntry(const QXmlStreamReader& reader, ParameterMap* map)
{
    const QString locale = SettingAttribute(reader, QStringLiteral("locale"));
    const QString name = SettingAttribute(reader, QStringLiteral("name"));
    if (locale.isEmpty() || name.isEmpty()) {
        return;
    }
    SetLanguageText(map, KeySEls, locale, name);
    SetLanguageText(map, KeySElc, locale, SettingAttribute(reader, QStringLiteral("category")));
    SetLanguageText(map, KeySEld, locale, SettingAttribute(reader, QStringLiteral("desc")));
}
