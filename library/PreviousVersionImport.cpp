/*
 * Copies a filter's old user setting files into a new folder and reports the outcome as HTML.
 * ImportPreviousVersionSettings walks the old folder and hands each file to ReadOldSetting, which
 * decodes the bytes with DecodeSettingText and parses them with the filter's reader. Each parsed
 * setting is written with WriteSettingFile, and the file name goes into the imported or the failed
 * list of an ImportOutcome. ImportReport then builds the HTML from those two lists, using Section
 * for each list. No state is kept between calls.
 */
#include "library/PreviousVersionImport.h"

#include "core/parameters/ParameterMap.h"
#include "filter/Filter.h"
#include "filter/SettingWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace {

// Texts are looked up under the "PreferencesDialog" context, so the report shares that dialog's
// translation entries.
QString Translated(const char* text)
{
    return QCoreApplication::translate("PreferencesDialog", text);
}

// The old file's setting, read with the filter's reader; none when it cannot be opened or read.
std::optional<ParameterMap> ReadOldSetting(const QString& path, const Filter& filter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ParameterMap setting;
    QString errorText;
    // The reader's error text is dropped; the caller only sees a failed file.
    if (!filter.ReadSetting(DecodeSettingText(file.readAll()), &setting, &errorText))
        return std::nullopt;
    return setting;
}

// The names under the heading, one a line, each shown as typed.
QString Section(const QString& heading, const QStringList& names)
{
    // The heading goes in as given, but each name is HTML-escaped, so a setting called "a<b" shows
    // literally in the rich-text report.
    QString section = QStringLiteral("<p style=\"font-size : large;\">") + heading + QStringLiteral("</p><br>");
    for (const QString& name : names)
        section += QLatin1Char(' ') + name.toHtmlEscaped() + QStringLiteral("<br>");
    return section + QStringLiteral("<br>");
}

} // namespace

ImportOutcome ImportPreviousVersionSettings(const QString& oldFolder, const QString& newFolder, const Filter& filter)
{
    ImportOutcome outcome;
    if (oldFolder.isEmpty())
        return outcome;
    const QDir old(oldFolder);
    // QDir::Files without QDir::Hidden leaves out folders and hidden files; QDir::Name sorts the
    // result.
    const QStringList names = old.entryList({QStringLiteral("*.f1s")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString newPath = newFolder + QLatin1Char('/') + name;
        // An existing target is never overwritten and counts neither as imported nor as failed.
        // Rerunning on an unchanged old folder therefore returns two empty lists.
        if (QFileInfo::exists(newPath))
            continue;
        const std::optional<ParameterMap> setting =
            ReadOldSetting(old.absolutePath() + QLatin1Char('/') + name, filter);
        // A file fails when it cannot be opened, parsed or written; the loop goes on with the next
        // name.
        if (setting && WriteSettingFile(newPath, *setting))
            outcome.imported.append(name);
        else
            outcome.failed.append(name);
    }
    return outcome;
}

QString ImportReport(const ImportOutcome& outcome, bool alreadyImported)
{
    QString report;
    if (!outcome.failed.isEmpty())
        report +=
            Section(alreadyImported ? Translated("The following settings could not be upgraded:")
                                    : Translated("The automated settings upgrader failed on the following settings:"),
                    outcome.failed);
    // When nothing was imported, a repeated import still reports "No new settings were found.",
    // but a first import adds nothing, so a first import with both lists empty gives an empty
    // report.
    if (outcome.imported.isEmpty()) {
        if (alreadyImported)
            report += QStringLiteral("<p style=\"font-size : large;\">") + Translated("No new settings were found.") +
                      QStringLiteral("</p><br>");
    } else {
        report += Section(alreadyImported ? Translated("The following settings were upgraded successfully:")
                                          : Translated("The following settings were automatically upgraded:"),
                          outcome.imported);
    }
    return report;
}

QString DecodeSettingText(const QByteArray& bytes)
{
    // encodingForData recognises a byte-order mark, and the encoding it names is used for the
    // whole array.
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder(bytes);
    }
    // hasError tells whether any byte sequence was invalid UTF-8; for example, a lone 0xE9 byte
    // (Windows-1252 "é") before ASCII text sends the bytes to the fallback below.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1252("windows-1252");
    return windows1252(bytes);
}
