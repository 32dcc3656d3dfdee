#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Filter;

// The import of the previous version's user settings of one filter, without the dialogs around it.

// The file names (with extension) that an import imported and that it could not import.
struct ImportOutcome
{
    QStringList imported;
    QStringList failed;
};

// Reads every "*.f1s" file of the old folder (names in case-sensitive order; folders and hidden
// files left out) with the filter's setting reader and writes it under the same name into the new
// folder. A name that already exists in the new folder is skipped. An empty old folder path means
// there are no old settings.
ImportOutcome ImportPreviousVersionSettings(const QString& oldFolder, const QString& newFolder, const Filter& filter);

// The report's HTML: the failed names, then "No new settings were found." (on a repeated import
// only) or the imported names, each list under the heading of a first or a repeated import. Empty
// when a first import found nothing.
QString ImportReport(const ImportOutcome& outcome, bool alreadyImported);

// A setting file's text: decoded by its byte-order mark, else as UTF-8 when that is valid, else as
// Windows-1252.
QString DecodeSettingText(const QByteArray& bytes);
