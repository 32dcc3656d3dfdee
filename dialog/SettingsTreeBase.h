#pragma once

#include <QString>
#include <QTreeWidget>

// A tree of the settings library: the factory settings or the user's settings of the run's filter.
// The filter dialog places two of them and reaches them only through this interface.
class SettingsTreeBase : public QTreeWidget
{
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;

    // 10 ms later selects the setting with the category and name and scrolls it into view. With
    // apply the setting is loaded as a click loads it; without, only its name and category are
    // written into the current parameters. With deselectAfter the selection is cleared again.
    virtual void SelectSettingLater(const QString& category, const QString& name, bool apply, bool deselectAfter) = 0;
    // Whether the tree lists the setting.
    virtual bool HasSetting(const QString& category, const QString& name) const = 0;

public slots:
    // Lists the tree's setting folder again.
    virtual bool PopulateList() = 0;
    // Saves the current parameters as a user setting.
    virtual void onSaveCurrentSetting() = 0;
    // Makes the next or previous setting current and applies it.
    virtual void movetoNextSetting() = 0;
    virtual void movetoPreviousSetting() = 0;

signals:
    // A setting chosen in the tree has been applied.
    void AddUndoStep();
};
