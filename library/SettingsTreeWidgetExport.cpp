/*
 * Exports and mails the user setting that the context menu was opened on, which is held in
 * contextItem. An export copies the file, under its own name, into a folder the user picks; the
 * last folder chosen is remembered for each filter in QSettings. Mailing hands the file's path to
 * the MailSender.
 */
#include "core/parameters/PreferenceKeys.h"
#include "filter/ProductIdentity.h"
#include "filter/SafeFileWriter.h"
#include "gui/UserPrompts.h"
#include "library/MailSender.h"
#include "library/SettingsTreeWidget.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The filter's own group of the settings store.
void BeginFilterGroup(QSettings& settings, const QString& filterClassName)
{
    // The nested groups keep a separate export folder for each filter class.
    settings.beginGroup(FilterDialogGroup);
    settings.beginGroup(filterClassName);
}

// Copies the file whole; the destination is replaced only by a complete copy.
bool CopyWhole(const QString& source, const QString& destination, SafeFileWriter& writer)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error fails the copy, so a partial read is never written out.
    return file.error() == QFileDevice::NoError && writer.WriteWhole(destination, bytes);
}

} // namespace

void SettingsTreeWidget::onExportSetting()
{
    if (!contextItem)
        return;
    QSettings settings;
    BeginFilterGroup(settings, filterClassName);
    QString folder = settings.value(ExportFolderKey).toString();
    // The first export starts in the Documents folder.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    folder = UserPrompts::Current().ChooseFolder(this, QString(), folder);
    // An empty result means the folder choice was canceled.
    if (folder.isEmpty())
        return;
    // The folder is remembered before the copy, even when the copy then fails.
    settings.setValue(ExportFolderKey, folder);
    const QString source = contextItem->data(0, Qt::UserRole).toString();
    const QString destination = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    if (QFile::exists(destination) &&
        !UserPrompts::Current().Confirm(
            this, ProductName(),
            tr("'%1' already exists. Would you like to replace it? This operation cannot be undone.")
                .arg(contextItem->text(0))))
        return;
    if (CopyWhole(source, destination, *fileWriter))
        UserPrompts::Current().Information(this, ProductName(), tr("The setting file was exported successfully."));
    else
        UserPrompts::Current().Warning(this, ProductName(), tr("The setting file could not be exported."));
}

void SettingsTreeWidget::onEmailSetting()
{
    if (contextItem)
        mailSender->Send(contextItem->data(0, Qt::UserRole).toString());
}
