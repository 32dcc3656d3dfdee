#pragma once

#include "core/parameters/ParameterMap.h"

#include <QString>

class QXmlStreamReader;

// Readers of setting files. They look only at start elements, wherever they stand, and pick
// the texts of the current language. None of them reports a message.

// The name, category and description in the current language of a setting file of this
// product and of the filter class given. False when the file cannot be opened or read, is of
// another version, product or filter, or names no language.
bool ReadSettingFileHeader(const QString& filePath, const QString& expectedClassName, QString* name, QString* category,
                           QString* description);
bool ReadSettingHeader(QXmlStreamReader& reader, const QString& expectedClassName, QString* name, QString* category,
                       QString* description);

// Reads a whole setting into the map, merging into what it holds; values are converted by their
// keys' registered types. False when the file cannot be opened (map untouched), on a wrong
// version (map keeps what was read), on malformed XML or a bad key (map emptied), or when the
// setting names no language (map holds the parameters read).
bool LoadSettingFile(const QString& filePath, ParameterMap* map);
bool ParseSettingString(const QString& document, ParameterMap* map);
bool ParseSettingXml(QXmlStreamReader& reader, ParameterMap* map);

// Sets SEna, SEca and SEde to the texts of the current locale, else of en_US, else of the
// first locale named; false when SEls names no locale.
bool ResolveLocalizedText(ParameterMap* map);
