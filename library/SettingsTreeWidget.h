#pragma once

#include "dialog/SettingsTreeBase.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class GeneralFilter;
class MailSender;
class ParameterMap;
class SafeFileWriter;
class QTreeWidgetItem;

// A tree of the run's filter settings: the factory settings (isUser 0, read-only) or the user's
// own (isUser 1), each setting under its category. Selecting a setting applies it to the run; the
// user tree also saves, edits, deletes, takes drops, exports and mails its settings.
class SettingsTreeWidget : public SettingsTreeBase
{
    Q_OBJECT

public:
    // The tree of the current run.
    explicit SettingsTreeWidget(int isUser);
    SettingsTreeWidget(GeneralFilter& run, int isUser);
    ~SettingsTreeWidget() override;

    void SelectSettingLater(const QString& category, const QString& name, bool load, bool deselect) override;
    bool HasSetting(const QString& category, const QString& name) const override;

    QTreeWidgetItem* AddSettingItem(const QString& name, const QString& category, const QString& path,
                                    const QString& description);
    void InsertTopLevelItemSorted(QTreeWidgetItem* item);
    void RemoveSettingItem(const QString& category, const QString& name);
    bool HasSelectedSetting() const;

    // Runs the "Settings Properties" dialog; true, with the values changed, when accepted.
    bool EditSettingProperties(QString& name, QString& category, QString& description);
    // False when a file exists at the path and the user declines to replace it.
    bool ConfirmReplaceFile(const QString& path, const QString& name);
    // True when no file is left at the path.
    bool DeleteSettingFile(const QString& path);

    // Writes setting and exported files through the writer (tests make it fail).
    void UseFileWriter(std::unique_ptr<SafeFileWriter> writer);

public slots:
    bool PopulateList() override;
    void NewItemSelected();
    void onSaveCurrentSetting() override;
    void movetoNextSetting() override;
    void movetoPreviousSetting() override;

private slots:
    void onDeleteSetting();
    void onEmailSetting();
    void onExportSetting();
    void onEditSetting();
    void SelectASetting();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SettingsTreeWidget* OtherTree() const;
    QTreeWidgetItem* NextSetting(QTreeWidgetItem* item) const;
    QTreeWidgetItem* PreviousSetting(QTreeWidgetItem* item) const;
    void TakeOutItem(QTreeWidgetItem* item);
    QString TargetCategory(const QPoint& position, const QStringList& fields) const;
    bool IsDropSource(const QString& path, const QString& origin) const;
    bool WriteSetting(const QString& path, const ParameterMap& map);
    // Says that the setting file at the path could not be written, and why where its name is longer
    // than its folder takes.
    void ReportWriteFailure(const QString& path);

    GeneralFilter& run;
    int isUser;
    QString settingsFolder;
    QString filterClassName;
    QTreeWidgetItem* contextItem = nullptr;
    QPoint pressPosition;
    bool leftButtonDown = false;
    bool suppressApply = false;
    QString pendingCategory;
    QString pendingName;
    bool pendingApply = false;
    bool pendingDeselect = false;
    bool dragRunning = false;
    std::unique_ptr<SafeFileWriter> fileWriter;
    MailSender* mailSender;
};

// The trees of the current filter dialog, null while there is none.
extern SettingsTreeWidget* UserSettingsTree;
extern SettingsTreeWidget* FactorySettingsTree;

// The tooltip form of a setting's description: lines broken after the blank that makes them
// longer than 40 characters.
QString WrapToolTipText(const QString& text);
