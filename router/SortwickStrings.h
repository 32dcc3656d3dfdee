#pragma once

#include <QHash>
#include <QString>

// The ids of sortwick's string table.
enum SortwickString
{
    StringUnableToProcess = 104,
    StringUnableToImport = 105,
    StringImported = 107,
    StringRegistrationFailed = 108,
    StringAlreadyExists = 110,
    StringSameFolder = 111,
    StringTitle = 57344
};

// The string table in English, or in Japanese.
QHash<int, QString> SortwickStringTable(bool japanese);

// True when the user's first interface language is Japanese.
bool IsJapaneseInterface();

// The text of the id from the program's string table with its "%s" replaced by the argument.
QString FormatSortwickString(int id, const QString& argument);
