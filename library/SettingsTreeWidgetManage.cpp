/*
 * Saves, edits and deletes the user tree's settings and offers these actions in its context menu.
 * Each change writes the new file first through WriteSetting. Only after that write succeeds does
 * it remove the old file or item, then list the new item and schedule its selection. The context
 * menu sets contextItem only while the menu runs; the action slots read it during menu.exec, and
 * it is cleared afterwards.
 */
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/ParameterMap.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "filter/SettingReader.h"
#include "filter/SettingWriter.h"
#include "gui/UserPrompts.h"
#include "library/EditSettingsDlg.h"
#include "library/SettingFileName.h"
#include "library/SettingsTreeWidget.h"
#include "system/NameLimit.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>

bool SettingsTreeWidget::EditSettingProperties(QString& name, QString& category, QString& description)
{
    // The offered categories are the top-level items that have children, sorted; top-level
    // settings without a category are skipped.
    QStringList categories;
    for (int top = 0; top < topLevelItemCount(); ++top)
        if (topLevelItem(top)->childCount() > 0)
            categories.append(topLevelItem(top)->text(0));
    std::sort(categories.begin(), categories.end());
    EditSettingsDlg dialog(this, name, category, categories, description);
    if (UserPrompts::Current().RunDialog(dialog) != QDialog::Accepted)
        return false;
    name = dialog.Name();
    category = dialog.Category();
    description = dialog.Description();
    return true;
}

bool SettingsTreeWidget::ConfirmReplaceFile(const QString& path, const QString& name)
{
    if (!QFile::exists(path))
        return true;
    return UserPrompts::Current().Confirm(
        this, ProductName(),
        tr(" '%1' already exists. Would you like to replace it? This operation cannot be undone.").arg(name));
}

bool SettingsTreeWidget::DeleteSettingFile(const QString& path)
{
    // A file that is already gone counts as deleted.
    if (!QFile::exists(path) || QFile::remove(path))
        return true;
    UserPrompts::Current().Critical(this, ProductName(),
                                    tr("The file '%1' could not be deleted.\n Please make sure it is writable and "
                                       "that is not opened by another process.")
                                        .arg(path));
    return false;
}

bool SettingsTreeWidget::WriteSetting(const QString& path, const ParameterMap& map)
{
    // An empty path fails without writing anything.
    return !path.isEmpty() && WriteSettingFile(path, map, filterClassName, *fileWriter);
}

void SettingsTreeWidget::ReportWriteFailure(const QString& path)
{
    const QFileInfo file(path);
    // The name's length is counted in bytes of the local file-name encoding; for example, 300
    // bytes against a limit of 255 gives the longer message.
    const qsizetype bytes = QFile::encodeName(file.fileName()).size();
    const qsizetype limit = FolderNameLimit(file.path());
    if (bytes <= limit) {
        UserPrompts::Current().Critical(this, ProductName(), tr("The file could not be written."));
        return;
    }
    UserPrompts::Current().Critical(this, ProductName(),
                                    tr("The file could not be written: its name, '%1', takes %2 bytes, and its folder "
                                       "takes names of at most %3. Please choose a shorter name or category.")
                                        .arg(file.fileName())
                                        .arg(bytes)
                                        .arg(limit));
}

void SettingsTreeWidget::onSaveCurrentSetting()
{
    // The factory tree never saves.
    if (!isUser)
        return;
    ParameterMap map;
    run.GetParameters(&map);
    QString name = GetStringParameter(map, KeySEna);
    QString category = GetStringParameter(map, KeySEca);
    QString description = GetStringParameter(map, KeySEde);
    if (!EditSettingProperties(name, category, description))
        return;
    const QString path = MakeSettingFileName(run, category, name);
    if (!ConfirmReplaceFile(path, name))
        return;
    setCurrentItem(nullptr);
    SetSettingTexts(map, name, category, description);
    // The write replaces an existing file only once the new one is complete.
    if (!WriteSetting(path, map)) {
        ReportWriteFailure(path);
        return;
    }
    {
        // The saved name, category and description go into the run without any of its signals
        // being emitted.
        const QSignalBlocker blocker(&run);
        run.SetParameters(map);
    }
    // Any item already at this name is removed so the new one isn't listed twice; load is false
    // because the run already holds these values.
    RemoveSettingItem(category, name);
    AddSettingItem(name, category, path, description);
    SelectSettingLater(category, name, false, false);
}

void SettingsTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isUser)
        return;
    // The item is kept only while the menu runs; resetting it afterwards makes any later call to
    // the slots do nothing.
    contextItem = itemAt(event->pos());
    // The menu is offered only on settings, not on category items.
    if (contextItem && contextItem->childCount() == 0) {
        QMenu menu(this);
        menu.addAction(tr("Delete"), this, &SettingsTreeWidget::onDeleteSetting);
        menu.addAction(tr("Send By E-Mail"), this, &SettingsTreeWidget::onEmailSetting);
        menu.addAction(tr("Export"), this, &SettingsTreeWidget::onExportSetting);
        menu.addSeparator();
        menu.addAction(tr("Edit Name, Category, or Comment"), this, &SettingsTreeWidget::onEditSetting);
        menu.exec(event->globalPos());
    }
    contextItem = nullptr;
}

void SettingsTreeWidget::onDeleteSetting()
{
    if (!contextItem)
        return;
    if (!UserPrompts::Current().Confirm(
            this, ProductName(),
            tr("Are you sure you want to delete '%1'? This operation cannot be undone.").arg(contextItem->text(0))))
        return;
    // The item is taken out only once its file is gone.
    if (!DeleteSettingFile(contextItem->data(0, Qt::UserRole).toString()))
        return;
    TakeOutItem(contextItem);
    contextItem = nullptr;
}

void SettingsTreeWidget::onEditSetting()
{
    if (!contextItem)
        return;
    const QString oldPath = contextItem->data(0, Qt::UserRole).toString();
    QString name = contextItem->text(0);
    // A top-level setting has no category.
    QString category = contextItem->parent() ? contextItem->parent()->text(0) : QString();
    ParameterMap map;
    // A file that can't be read ends the edit.
    if (!LoadSettingFile(oldPath, &map))
        return;
    QString description = GetStringParameter(map, KeySEde);
    if (!EditSettingProperties(name, category, description))
        return;
    const QString newPath = MakeSettingFileName(run, category, name);
    // When the path is unchanged the file is rewritten in place, with no replace prompt and no
    // deletion.
    const bool renamed = newPath != oldPath;
    if (renamed && !ConfirmReplaceFile(newPath, name))
        return;
    SetSettingTexts(map, name, category, description);
    // The old file goes only once the new one is written.
    if (!WriteSetting(newPath, map)) {
        ReportWriteFailure(newPath);
        return;
    }
    // When the old file can't be deleted both files now exist, so the whole list is rebuilt from
    // the folder.
    if (renamed && !DeleteSettingFile(oldPath)) {
        PopulateList();
        contextItem = nullptr;
        return;
    }
    // The old item goes first, then any item already at the new name, since its file has just been
    // replaced.
    TakeOutItem(contextItem);
    contextItem = nullptr;
    RemoveSettingItem(category, name);
    AddSettingItem(name, category, newPath, description);
    SelectSettingLater(category, name, true, false);
}
