#pragma once

#include "core/parameters/ParameterMap.h"

#include <QString>

class QXmlStreamReader;

// Pieces of a setting document shared by the readers.

// The value of an attribute of the current element; empty when it is missing.
QString SettingAttribute(const QXmlStreamReader& reader, const QString& name);

// Puts the text under the locale into the language map held under the key (SEls, SElc, SEld),
// creating the map when missing and replacing an entry for the same locale.
void SetLanguageText(ParameterMap* map, int key, const QString& locale, const QString& text);

// A `lang` element with a non-empty locale and name puts its name, category and description
// under that locale; any other `lang` element is ignored.
void ReadLanguageEntry(const QXmlStreamReader& reader, ParameterMap* map);
