/*
 * Builds the path of a user setting file and stores a setting's name, category and description
 * texts in its parameter map. The path joins the run's user settings folder, the filter's class
 * name as a subfolder, and a file name built from the category and name with reserved characters
 * encoded. The overload without a run uses the current general filter. SetSettingTexts writes each
 * text both as a plain value and, through SetLocaleText, into a per-locale map.
 */
#include "library/SettingFileName.h"

#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterMap.h"
#include "filter/GeneralFilter.h"
#include "filter/LocaleName.h"

#include <QVariantMap>

namespace {

// The reserved characters in the order they are replaced; the n-th becomes "-n-".
constexpr char16_t ReservedCharacters[] = u"\\:<>/|\"*?'";

// The key's value is read as a map from locale name to text, and only the current locale's entry
// is replaced, so entries of other locales stay. A missing or non-map value converts to an empty
// map.
void SetLocaleText(ParameterMap& map, int key, const QString& text)
{
    QVariantMap texts = map.value(key).toMap();
    texts.insert(CurrentLocaleName(), text);
    map.insert(key, texts);
}

} // namespace

QString MakeSettingFileName(const QString& category, const QString& name)
{
    return MakeSettingFileName(RequireCurrentGeneralFilter(), category, name);
}

QString MakeSettingFileName(GeneralFilter& run, const QString& category, const QString& name)
{
    const QString root = run.GetUserSettingsFolder();
    if (root.isEmpty())
        return QString();
    QString fileName = category.isEmpty() ? name : category + QStringLiteral("__") + name;
    fileName += QStringLiteral(".f1s");
    // The loop ends at the literal's terminating zero. Replacing runs on the whole file name, so
    // category "A/B" with name "x?" gives "A-5-B__x-9-.f1s"; the inserted "-n-" texts hold no
    // reserved character, so later passes leave them alone.
    for (int index = 0; ReservedCharacters[index]; ++index)
        fileName.replace(QChar(ReservedCharacters[index]), QStringLiteral("-%1-").arg(index + 1));
    // The filter's class name is the subfolder, the same folder the settings tree lists for the
    // user settings.
    return root + QLatin1Char('/') + run.GetFilter()->GetClassName() + QLatin1Char('/') + fileName;
}

void SetSettingTexts(ParameterMap& map, const QString& name, const QString& category, const QString& description)
{
    map.insert(KeySEna, name);
    map.insert(KeySEca, category);
    map.insert(KeySEde, description);
    SetLocaleText(map, KeySEls, name);
    SetLocaleText(map, KeySElc, category);
    SetLocaleText(map, KeySEld, description);
}
