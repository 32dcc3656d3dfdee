#pragma once

#include "core/parameters/ParameterMap.h"

#include <QString>

class QXmlStreamWriter;
class SafeFileWriter;

// Setting files (".f1s"): one filter's parameters with the setting's names, categories and
// descriptions by locale, as XML. A file is UTF-16LE with a byte-order mark; the string form
// has neither mark nor encoding in its declaration. The root's `filter` attribute names the
// class of the filter the setting is written for.

// The forms without a class name stamp the setting with the class of the current filter run's
// filter and answer false when no run exists.
bool WriteSettingFile(const QString& filePath, const ParameterMap& map);
bool SettingToXmlString(QString* out, const ParameterMap& map);

// Writes the setting file; false when it cannot be written completely, in which case an
// existing file at the path is left as it was. Characters that XML cannot hold make it false.
bool WriteSettingFile(const QString& filePath, const ParameterMap& map, const QString& filterClassName);
bool WriteSettingFile(const QString& filePath, const ParameterMap& map, const QString& filterClassName,
                      SafeFileWriter& fileWriter);

// The setting document as a string (no byte-order mark, no encoding in the declaration).
bool SettingToXmlString(QString* out, const ParameterMap& map, const QString& filterClassName);

// Writes the whole document, declaration included, with four-blank indentation.
void WriteSettingXml(QXmlStreamWriter& writer, const ParameterMap& map, const QString& filterClassName);
