#pragma once

#include "core/parameters/ParameterMap.h"
#include "dialog/RedrawClock.h"
#include "dialog/RedrawReason.h"
#include "dialog/SettingsLibrary.h"
#include "dialog/UndoStack.h"
#include "filter/IFilterDialog.h"

#include <QDialog>
#include <QMap>
#include <QTimer>

#include <functional>

class CheckboxControl;
class CustomButton;
class GeneralFilter;
class IHostAdapter;
class ParameterControl;
class Preview;
class PreviewView;
class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class ThumbnailWidget;
class ZoomLineEdit;

// The modal dialog of one filter run: the control tabs on the left ("Settings" with the setting
// trees, then the filter's pages), on the right the navigator, the toolbar and the buttons above
// the live preview. It carries the parameters between the run's current map and the controls,
// schedules the preview's two passes, keeps the undo history and remembers its state.
class FilterDialog : public QDialog, public IFilterDialog
{
    Q_OBJECT

public:
    explicit FilterDialog(QWidget* parent);
    ~FilterDialog() override;

    // Builds, restores and titles the dialog; called once before it is shown.
    void SetupDialog() override;
    QObject* ReceiverObject() override { return this; }
    int Exec() override { return exec(); }

    // The page helpers of the filter pages.
    QWidget* AddTabPage(const QString& title);
    QGroupBox* AddGroupBox(const QString& title, QWidget* page);
    ParameterControl* AddControlToPage(ParameterControl* control, QWidget* page);
    ParameterControl* AddControlToGroup(ParameterControl* control, QGroupBox* group);
    void RegisterControl(ParameterControl* control);
    void AddCommonControls(QWidget* page);
    // The run the dialog works on, current from before the dialog is made to the end of the batch.
    GeneralFilter& Run() const { return *run; }

    // The registered control of a key, or null.
    ParameterControl* ControlForKey(int key) const { return controls.value(key); }
    const UndoStack& History() const { return undoStack; }
    PreviewView* View() const { return previewView; }
    Preview* Scene() const { return preview; }
    // The space bar or the Original button holds the unfiltered image.
    bool IsOriginalShown() const { return originalShown; }

    // Replaces the redraw schedule's clock (kept alive by the caller) and the beep of undo and
    // redo at the ends of the history.
    void SetRedrawClock(const RedrawClock* clock);
    void SetBeep(std::function<void()> beep);

signals:
    void CurrentParametersChanged(int key, QVariant value);
    void SaveCurrentSettings();
    void FilterStep1();
    void FilterStep2();
    void rerunFilterComingSoon();

public slots:
    void OnOk();
    void OnCancel();
    void OnNewSettingLoaded();
    void onSaveCurrentSettings();
    void TriggerRedraw(RedrawReason reason);
    void OnUIParameterChanged(int key, QVariant value);
    void UpdateView();
    void ForceReloadOfImages();
    void AddStepToUndoStack();
    void Undo();
    void Redo();
    void originalPressed();
    void originalReleased();
    void reject() override;
    void RedrawTimerTimeout();
    void OnHelpMenuAbout();
    void OnHelpMenuQuillmarkHomePage();
    void OnHelpMenuVideoTutorials();
    void OnHelpMenuProductHomePage();
    void OnHelpMenuOnlineForum();
    void OnHelpMenuSupportWebPage();
    void OnHelpMenuOpenNewsloftMessages();
    void setHandDrag();
    void setZoomTool();
    void HandleSplitModeChange();
    void ShowPreferences();
    void LoadNeutralSettings();
    void LoadLastSettings();
    void Save();
    void Help();
    void runUserSettingsImport();
    void ApplyAndNext();
    void ApplyToRest();

protected:
    // Builds the filter's pages; none here.
    virtual void CreateControls() { }
    // Enables or disables the controls that depend on a changed key; none here.
    virtual void UpdateDependentControls(int key, QVariant value) { }
    virtual void UpdateWindowTitle();

    bool eventFilter(QObject* receiver, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildDialog();
    void BuildButtons(QLayout* column);
    void BuildPreview(QVBoxLayout* rightColumn);
    void ConnectZoom();
    void BuildSettingsTab();
    void CreateActions();
    QToolBar* CreateToolBar();
    // Toolbar items whose overflow-menu entry clicks the button, or chooses from the box's entries
    // (shown with the given texts, else the box's own).
    void AddToolButtonItem(QToolBar* toolBar, QAbstractButton* button, const QString& text);
    void AddBoxItem(QToolBar* toolBar, QComboBox* box, const QString& text, const QStringList& entryTexts);
    QComboBox* CreateZoomBox();
    QComboBox* CreateSplitModeBox();
    QMenu* CreateHelpMenu();
    void RestoreState();
    void RestoreGeometry();
    void SaveState(bool withLastUsed);

    void PushParametersToControls();
    // Restarts the redraw schedule; startTimer for changes of the image's parameters.
    void RestartRedrawSchedule(bool startTimer);
    // Shows the setting of the current map in its tree: applied when unmodified, else only shown.
    void ShowCurrentSettingInTree();
    // The tree that owns the current setting, or null.
    SettingsTreeBase* OwningTree() const;
    // The tree that will apply the setting of the category and name, or null.
    SettingsTreeBase* TreeThatApplies(SettingsTreeBase* tree, const QString& category, const QString& name) const;
    // Shows the current map in the controls and records it, for a start that no tree applies.
    void TakeStartingStateItself();
    void ApplyUndoEntry(const ParameterMap& entry);
    void ClearTreeSelection();
    void ShowOriginal(bool show);
    // While on, no preview pass starts and neither the view nor the navigator paints.
    void SetSteppingImages(bool on);
    // Stops the preview and loads the next image that loads; false when none does.
    bool StepToNextImage();
    // Hands the address to the desktop; a warning names shown when it cannot be opened.
    void OpenPage(const QUrl& address, const QString& shown);
    bool Offers(SettingsLibrary::Service service) const;
    bool IsTextEntry(const QObject* receiver) const;
    bool IsKeyForOthers(QObject* receiver) const;
    bool HandleKeyPress(QObject* receiver, QKeyEvent* key);
    bool HandleKeyRelease(QKeyEvent* key);
    void ForwardModifierToView(QObject* receiver, QKeyEvent* key);
    ParameterMap& CurrentMap() const;

    GeneralFilter* run;
    IHostAdapter* host;
    SettingsLibrary* library;
    QTabWidget* controlTabs = nullptr;
    Preview* preview = nullptr;
    QMap<int, ParameterControl*> controls;
    QSplitter* settingsSplitter = nullptr;
    MessageNotifierBase* notifier = nullptr;
    ThumbnailWidget* navigator = nullptr;
    PreviewView* previewView = nullptr;
    QMenu* viewMenu = nullptr;
    QTimer redrawTimer;
    RedrawClock steadyClock;
    const RedrawClock* redrawClock = &steadyClock;
    bool redrawClockRunning = false;
    qint64 lastRestart = 0;
    bool firstPassSent = true;
    bool secondPassSent = true;
    SettingsTreeBase* factoryTree = nullptr;
    SettingsTreeBase* userTree = nullptr;
    CheckboxControl* newLayerBox = nullptr;
    CustomButton* handButton = nullptr;
    CustomButton* zoomButton = nullptr;
    QAction* actualPixelsAction = nullptr;
    QAction* fitAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* preferencesAction = nullptr;
    ZoomLineEdit* zoomField = nullptr;
    QComboBox* splitModeBox = nullptr;
    QComboBox* zoomBox = nullptr;
    // The Original button's entry in the toolbar's overflow menu, checked while the original shows.
    QAction* originalItem = nullptr;
    bool loading = false;
    UndoStack undoStack;
    bool undoInProgress = false;
    // Set while a batch command moves between images: no preview pass starts meanwhile.
    bool steppingImages = false;
    bool forwardingKey = false;
    bool originalShown = false;
    std::function<void()> beep;
    QPushButton* okButton = nullptr;
};
