#include "filter/SettingElements.h"

#include "core/parameters/MetaKeys.h"

#include <QXmlStreamReader>

QString SettingAttribute(const QXmlStreamReader& reader, const QString& name)
{
    return reader.attributes().value(name).toString();
}

void SetLanguageText(ParameterMap* map, int key, const QString& locale, const QString& text)
{
    QVariantMap texts = map->value(key).toMap();
    texts.insert(locale, text);
    map->insert(key, texts);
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
