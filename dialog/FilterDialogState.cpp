/*
 * Saves and restores the dialog's geometry, its settings splitter, its last tab and split mode,
 * and its last-used setting, all through QSettings. Geometry and splitter are kept under one group
 * for every filter; tab, split mode and last-used text sit under the filter class's own subgroup.
 * Along with the geometry, the available area of each screen is stored. A stored geometry is
 * applied only when every stored screen still fits inside the present screen of the same index.
 * RestoreState takes the host's parameters when the host has them, and otherwise the last-used
 * setting.
 */
#include "core/host/IHostAdapter.h"
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/PreferenceKeys.h"
#include "dialog/FilterDialog.h"
#include "filter/GeneralFilter.h"
#include "filter/SettingWriter.h"
#include "gui/WindowFit.h"

#include <QComboBox>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>

namespace {

QByteArray StreamedScreens()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Writing and reading use the same fixed stream version, so the stored bytes read back alike.
    stream.setVersion(QDataStream::Qt_4_6);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The bytes hold the screen count, then one available rectangle per screen.
    stream << qint32(screens.size());
    for (const QScreen* screen : screens)
        stream << screen->availableGeometry();
    return bytes;
}

// Whether every stored screen still lies inside the present screen of its index.
bool StoredScreensFit(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_6);
    qint32 count = 0;
    stream >> count;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // More stored screens than present ones (2 stored, 1 now) fails. Fewer stored screens are
    // checked only as far as they go.
    if (stream.status() != QDataStream::Ok || count > screens.size())
        return false;
    for (int i = 0; i < count; ++i) {
        QRect stored;
        stream >> stored;
        if (stream.status() != QDataStream::Ok || !screens[i]->availableGeometry().contains(stored))
            return false;
    }
    return true;
}

} // namespace

void FilterDialog::RestoreState()
{
    RestoreGeometry();
    QSettings settings;
    settings.beginGroup(FilterDialogGroup);
    if (settingsSplitter)
        settingsSplitter->restoreState(settings.value(QStringLiteral("SettingsTabSplitter")).toByteArray());
    settings.beginGroup(run->GetFilter()->GetClassName());
    // The tab index defaults to 0 when nothing is stored.
    controlTabs->setCurrentIndex(settings.value(QStringLiteral("last tab"), 0).toInt());
    {
        // The blocker holds only within this block, so setting the index does not run
        // HandleSplitModeChange. The direct call after it runs it exactly once.
        const QSignalBlocker quiet(splitModeBox);
        splitModeBox->setCurrentIndex(settings.value(QStringLiteral("split mode"), 0).toInt());
    }
    // Takes the box's mode (an index it cannot show gives none) and restarts the schedule.
    HandleSplitModeChange();
    if (!host->HasHostParameters()) {
        LoadLastSettings();
        return;
    }
    // The host's parameters are already the current map. The modified flag is kept across the
    // push, then the title, history and tree are brought up to date.
    const bool modified = GetBoolParameter(CurrentMap(), KeySEmo);
    PushParametersToControls();
    TriggerRedraw(RedrawRenderAgain);
    CurrentMap().insert(KeySEmo, modified);
    UpdateWindowTitle();
    AddStepToUndoStack();
    ShowCurrentSettingInTree();
}

void FilterDialog::RestoreGeometry()
{
    // The default size and place stay when no geometry is stored or the screens have changed.
    resize(800, 600);
    move(100, 100);
    QSettings settings;
    settings.beginGroup(FilterDialogGroup);
    // Without a stored screen list the stored geometry is applied unchecked.
    const bool screensFit = !settings.contains(QStringLiteral("screens")) ||
                            StoredScreensFit(settings.value(QStringLiteral("screens")).toByteArray());
    if (screensFit && settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    // Once shown, with its frame, the dialog lies within its screen.
    FitWindowWhenShown(*this);
}

void FilterDialog::SaveState(bool withLastUsed)
{
    QSettings settings;
    settings.beginGroup(FilterDialogGroup);
    settings.setValue(QStringLiteral("screens"), StreamedScreens());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    if (settingsSplitter)
        settings.setValue(QStringLiteral("SettingsTabSplitter"), settingsSplitter->saveState());
    settings.beginGroup(run->GetFilter()->GetClassName());
    settings.setValue(QStringLiteral("last tab"), controlTabs->currentIndex());
    settings.setValue(QStringLiteral("split mode"), splitModeBox->currentIndex());
    // Geometry, tab and split mode are always saved. The setting text is saved only when asked.
    if (!withLastUsed)
        return;
    QString text;
    SettingToXmlString(&text, CurrentMap(), run->GetFilter()->GetClassName());
    settings.setValue(QStringLiteral("last used"), text);
}
