#pragma once

#include <QString>

class GeneralFilter;
class ParameterMap;

// The path of a user setting of the current filter: its user settings folder, the category, two
// underscores, the name and ".f1s" (the name alone without category), with the characters that
// file names cannot hold replaced by "-1-" to "-10-". Empty when the run has no user folder.
QString MakeSettingFileName(const QString& category, const QString& name);
// The same path for the given run's filter.
QString MakeSettingFileName(GeneralFilter& run, const QString& category, const QString& name);

// Sets the setting's texts in the current language, keeping those of the other languages.
void SetSettingTexts(ParameterMap& map, const QString& name, const QString& category, const QString& description);
