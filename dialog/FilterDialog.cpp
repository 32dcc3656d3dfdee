/*
 * Builds the filter's preview dialog and keeps it redrawing and answering keys. BuildDialog lays
 * out the buttons, toolbar, navigator thumbnail, preview view and control tabs, adding factory and
 * user settings trees when the settings library offers them. A control change goes into the
 * current map, sets KeySEmo on the first change and restarts the redraw schedule. On that schedule
 * the 10 ms timer sends a first filter pass and, after 500 ms without a restart, a second one. An
 * application-wide event filter gives the preview Space, H and Z and a copy of Control and Alt,
 * unless a text field or another window owns the key.
 */
#include "dialog/FilterDialog.h"

#include "controls/ParameterControl.h"
#include "core/host/IHostAdapter.h"
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/Preferences.h"
#include "dialog/CustomButton.h"
#include "dialog/PreviewView.h"
#include "dialog/ThumbnailWidget.h"
#include "dialog/ZoomLineEdit.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "gui/ProductWindowIcon.h"
#include "preview/Preview.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Passes are timed by the redraw clock, not by counting ticks, so a late tick still sends a pass
// that is due.
constexpr int RedrawTickMilliseconds = 10;
constexpr int FirstPassMilliseconds = 10;
// Every restart pushes the second pass back, so changes 300 ms apart never let it run.
constexpr int SecondPassMilliseconds = 500;
// The import runs from the event loop 200 ms later, after BuildSettingsTab has returned.
constexpr int ImportDelayMilliseconds = 200;

} // namespace

FilterDialog::FilterDialog(QWidget* parent)
    : QDialog(parent,
              Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , run(&RequireCurrentGeneralFilter())
    , host(run->GetHostAdapter())
    , library(CurrentSettingsLibrary())
    , beep(&QApplication::beep)
{
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowIcon(ProductWindowIcon());
    connect(run, &GeneralFilter::newSettingLoaded, this, &FilterDialog::OnNewSettingLoaded);
    // The timer runs from the start, but its ticks do nothing until the first
    // RestartRedrawSchedule.
    connect(&redrawTimer, &QTimer::timeout, this, &FilterDialog::RedrawTimerTimeout);
    redrawTimer.start(RedrawTickMilliseconds);
    // Installed on the application, so the key events of every widget and window pass through
    // eventFilter.
    qApp->installEventFilter(this);
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::SetRedrawClock(const RedrawClock* clock)
{
    redrawClock = clock;
}

void FilterDialog::SetBeep(std::function<void()> newBeep)
{
    beep = std::move(newBeep);
}

ParameterMap& FilterDialog::CurrentMap() const
{
    return run->GetParameterMap();
}

bool FilterDialog::Offers(SettingsLibrary::Service service) const
{
    // Without a settings library no service is offered.
    return library && library->Offers(service);
}

void FilterDialog::SetupDialog()
{
    BuildDialog();
    RestoreState();
    UpdateWindowTitle();
}

void FilterDialog::BuildDialog()
{
    // The actions from CreateActions and the navigator must exist before BuildPreview and
    // ConnectZoom connect to them; Qt makes no connection with a null sender or receiver.
    auto* buttonColumn = new QVBoxLayout;
    BuildButtons(buttonColumn);
    CreateActions();
    QToolBar* toolBar = CreateToolBar();

    auto* middleColumn = new QVBoxLayout;
    if (Offers(SettingsLibrary::Service::Notifier)) {
        notifier = library->MakeNotifier(this);
        middleColumn->addWidget(notifier);
    }
    middleColumn->addStretch();
    middleColumn->addWidget(toolBar);

    // Created without a parent; the dialog takes it over when setLayout installs the layout.
    navigator = new ThumbnailWidget(host);
    navigator->setToolTip(tr("Movable red box shows how much of your image is visible in the preview window."));
    auto* topBar = new QHBoxLayout;
    topBar->addWidget(navigator);
    topBar->addLayout(middleColumn);
    topBar->addStretch();
    topBar->addLayout(buttonColumn);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addLayout(topBar);
    BuildPreview(rightColumn);
    ConnectZoom();

    viewMenu = new QMenu(this);
    viewMenu->addActions({fitAction, actualPixelsAction, zoomInAction, zoomOutAction});
    previewView->setContextMenu(viewMenu);

    auto* mainLayout = new QHBoxLayout;
    mainLayout->setContentsMargins(5, 5, 5, 5);
    controlTabs = new QTabWidget;
    controlTabs->setUsesScrollButtons(false);
    // Placeholder first tab, which BuildSettingsTab fills as widget 0.
    controlTabs->addTab(new QWidget, tr("Settings"));
    BuildSettingsTab();
    CreateControls();
    controlTabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    mainLayout->addWidget(controlTabs);
    mainLayout->addLayout(rightColumn);
    setLayout(mainLayout);
    // Runs after CreateControls so that the controls' own layouts get the spacing too.
    for (QLayout* layout : controlTabs->findChildren<QLayout*>())
        layout->setSpacing(4);
    if (notifier)
        notifier->CheckForMessages();
}

void FilterDialog::BuildButtons(QLayout* column)
{
    okButton = new QPushButton(tr("OK"));
    auto* cancelButton = new QPushButton(tr("Cancel"));
    QPushButton* restButton = nullptr;
    if (host->IsBatch()) {
        // The doubled ampersand shows one literal ampersand instead of marking a mnemonic.
        okButton->setText(tr("Apply && Next"));
        okButton->setToolTip(tr("Applies the current setting to the current image and loads the next image."));
        cancelButton->setToolTip(
            tr("Cancels the filter and closes the preview window.  All previous work will be lost."));
        restButton = new QPushButton(tr("Apply to Rest"));
        restButton->setToolTip(tr("Apply the current setting to this and the rest of the images."));
        okButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        restButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        cancelButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(okButton, &QPushButton::clicked, this, &FilterDialog::ApplyAndNext);
        connect(restButton, &QPushButton::clicked, this, &FilterDialog::ApplyToRest);
    } else {
        okButton->setToolTip(tr("Applies the filter with the current settings."));
        cancelButton->setToolTip(tr("Cancels the filter and closes the preview window."));
        okButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(okButton, &QPushButton::clicked, this, &FilterDialog::OnOk);
    }
    connect(cancelButton, &QPushButton::clicked, this, &FilterDialog::OnCancel);
    // Return presses this button, except in a text field, where keyPressEvent takes the key first.
    okButton->setDefault(true);
    column->addWidget(okButton);
    if (restButton)
        column->addWidget(restButton);
    column->addWidget(cancelButton);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
}

void FilterDialog::BuildPreview(QVBoxLayout* rightColumn)
{
    preview = new Preview(this, *run);
    connect(this, &FilterDialog::FilterStep1, preview, &Preview::RunFilterStep1);
    connect(this, &FilterDialog::FilterStep2, preview, &Preview::RunFilterStep2);
    // Each announced rerun aborts the preview's rendering before the next pass.
    connect(this, &FilterDialog::rerunFilterComingSoon, preview, &Preview::abortRendering);
    connect(preview, &Preview::CurrentRectangleChanged, navigator, &ThumbnailWidget::setCurrentRectangle);
    connect(preview, &Preview::CurrentZoomChanged, zoomField, &ZoomLineEdit::newZoomValue);
    // The preview can ask for a full rerun, which restarts the schedule and the timer.
    connect(preview, &Preview::forcePipelineRerun, this, &FilterDialog::UpdateView);
    previewView = new PreviewView(*run, preview, this);
    rightColumn->addWidget(previewView, 1);
}

void FilterDialog::ConnectZoom()
{
    connect(zoomInAction, &QAction::triggered, previewView, &PreviewView::ZoomIn);
    // Ctrl+= zooms in as well as the platform's own zoom-in key.
    const QList<QKeySequence> zoomInKeys {QKeySequence(tr("Ctrl+=")), QKeySequence(QKeySequence::ZoomIn)};
    for (const QKeySequence& keys : zoomInKeys)
        connect(new QShortcut(keys, this), &QShortcut::activated, previewView, &PreviewView::ZoomIn);
    connect(new QShortcut(QKeySequence(QKeySequence::ZoomOut), this), &QShortcut::activated, previewView,
            &PreviewView::ZoomOut);
    connect(zoomOutAction, &QAction::triggered, previewView, &PreviewView::ZoomOut);
    connect(fitAction, &QAction::triggered, previewView, &PreviewView::ZoomFit);
    connect(actualPixelsAction, &QAction::triggered, previewView, &PreviewView::ZoomOneToOne);
    // The hand tool is the starting tool.
    setHandDrag();
    connect(zoomButton, &CustomButton::doubleClicked, previewView, &PreviewView::ZoomOneToOne);
    connect(navigator, &ThumbnailWidget::viewRecentered, previewView, &PreviewView::recenterView);
    connect(previewView, &PreviewView::geometryChanged, this, &FilterDialog::TriggerRedraw);
    connect(zoomField, &ZoomLineEdit::NewZoomLevel, previewView, &PreviewView::setZoomLevel);
}

void FilterDialog::BuildSettingsTab()
{
    QWidget* tab = controlTabs->widget(0);
    if (!tab)
        return;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(5, 5, 5, 5);
    if (Offers(SettingsLibrary::Service::Import)) {
        // The import is scheduled only while the preferences report none for this filter class.
        if (!Preferences().UserSettingsImported(run->GetFilter()->GetClassName()))
            QTimer::singleShot(ImportDelayMilliseconds, this, &FilterDialog::runUserSettingsImport);
    }
    // Without trees the tab keeps its empty layout and gets no Save button.
    if (!Offers(SettingsLibrary::Service::Trees))
        return;
    // Tree 0 holds the built-in settings and tree 1 the saved ones; undo steps from either go onto
    // the dialog's undo stack.
    factoryTree = library->MakeTree(*run, 0, tab);
    factoryTree->setToolTip(tr("Built-in settings for the current filter."));
    userTree = library->MakeTree(*run, 1, tab);
    userTree->setToolTip(tr("Custom settings you have saved."));
    connect(this, &FilterDialog::SaveCurrentSettings, userTree, &SettingsTreeBase::onSaveCurrentSetting);
    connect(userTree, &SettingsTreeBase::AddUndoStep, this, &FilterDialog::AddStepToUndoStack);
    connect(factoryTree, &SettingsTreeBase::AddUndoStep, this, &FilterDialog::AddStepToUndoStack);

    auto* saveButton = new QPushButton(tr("Save"));
    saveButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    saveButton->setToolTip(tr("Save the current filter settings for later use."));
    connect(saveButton, &QPushButton::clicked, this, &FilterDialog::onSaveCurrentSettings);

    settingsSplitter = new QSplitter(Qt::Vertical, tab);
    settingsSplitter->addWidget(factoryTree);
    settingsSplitter->addWidget(userTree);
    settingsSplitter->setChildrenCollapsible(false);

    // Full stop and comma step through the built-in settings only.
    connect(new QShortcut(QKeySequence(tr(".")), this), &QShortcut::activated, factoryTree,
            &SettingsTreeBase::movetoNextSetting);
    connect(new QShortcut(QKeySequence(tr(",")), this), &QShortcut::activated, factoryTree,
            &SettingsTreeBase::movetoPreviousSetting);

    layout->addWidget(settingsSplitter);
    layout->addWidget(saveButton, 0, Qt::AlignHCenter);
}

void FilterDialog::OnOk()
{
    // Announced first so that rendering is aborted before the dialog closes. OK saves state with
    // true; a cancel through reject saves it with false.
    emit rerunFilterComingSoon();
    SaveState(true);
    accept();
}

void FilterDialog::OnCancel()
{
    emit rerunFilterComingSoon();
    reject();
}

// Escape and the close button also end here through QDialog, so every cancel saves state.
void FilterDialog::reject()
{
    SaveState(false);
    QDialog::reject();
}

void FilterDialog::PushParametersToControls()
{
    // While loading is set, a control that answers with OnUIParameterChanged does not clear the
    // tree selection.
    loading = true;
    // The keys are copied first because handlers of the signal may insert into the map.
    const QList<int> keys = CurrentMap().keys();
    for (int key : keys) {
        const QVariant value = CurrentMap().value(key);
        emit CurrentParametersChanged(key, value);
        UpdateDependentControls(key, value);
    }
    loading = false;
}

void FilterDialog::OnNewSettingLoaded()
{
    PushParametersToControls();
    RestartRedrawSchedule(true);
    // Cleared after the push, which may have set it through a control's answer.
    CurrentMap().insert(KeySEmo, false);
    UpdateWindowTitle();
}

void FilterDialog::OnUIParameterChanged(int key, QVariant value)
{
    // Only the first change after a load or save sets the flag, clears the tree selection and
    // retitles the window; every change restarts the schedule.
    if (!GetBoolParameter(CurrentMap(), KeySEmo)) {
        CurrentMap().insert(KeySEmo, true);
        if (!loading)
            ClearTreeSelection();
        UpdateWindowTitle();
    }
    CurrentMap().insert(key, value);
    UpdateDependentControls(key, value);
    RestartRedrawSchedule(true);
}

void FilterDialog::onSaveCurrentSettings()
{
    emit SaveCurrentSettings();
    // After the user tree saves, the flag goes back to false and the title follows.
    CurrentMap().insert(KeySEmo, false);
    UpdateWindowTitle();
}

void FilterDialog::ClearTreeSelection()
{
    for (SettingsTreeBase* tree : {factoryTree, userTree})
        if (tree)
            tree->setCurrentItem(nullptr);
}

void FilterDialog::TriggerRedraw(RedrawReason reason)
{
    switch (reason) {
    case RedrawTimerTicked: {
        // Ticks are ignored while batch commands step images and before any restart has set the
        // clock running.
        if (steppingImages || !redrawClockRunning)
            return;
        // Take a restart at 1000 ms: the first tick at 1010 or later sends step 1, and the first
        // at 1500 or later sends step 2. A restart at 1300 clears both flags, so step 1 follows at
        // 1310 and step 2 at 1800.
        const qint64 elapsed = redrawClock->NowMilliseconds() - lastRestart;
        // Marked before the emit: a pass may process events, and with them the next tick.
        if (!firstPassSent && elapsed >= FirstPassMilliseconds) {
            firstPassSent = true;
            emit FilterStep1();
        }
        if (!secondPassSent && elapsed >= SecondPassMilliseconds) {
            secondPassSent = true;
            emit FilterStep2();
        }
        return;
    }
    case RedrawGeometryChanged:
        // A geometry change restarts the schedule without starting the timer.
        RestartRedrawSchedule(false);
        return;
    case RedrawRenderAgain:
        RestartRedrawSchedule(true);
        return;
    }
}

void FilterDialog::RestartRedrawSchedule(bool startTimer)
{
    const qint64 now = redrawClock->NowMilliseconds();
    // A rerun is announced, which aborts rendering, unless the last restart was at most 10 ms ago.
    // A slider sending changes 5 ms apart therefore aborts only at its first change.
    if (!redrawClockRunning || now - lastRestart > FirstPassMilliseconds)
        emit rerunFilterComingSoon();
    lastRestart = now;
    redrawClockRunning = true;
    firstPassSent = false;
    secondPassSent = false;
    if (startTimer && !redrawTimer.isActive())
        redrawTimer.start(RedrawTickMilliseconds);
}

void FilterDialog::UpdateView()
{
    TriggerRedraw(RedrawRenderAgain);
}

void FilterDialog::RedrawTimerTimeout()
{
    TriggerRedraw(RedrawTimerTicked);
}

void FilterDialog::ForceReloadOfImages()
{
    // The batch commands give the next image its navigator picture themselves.
    if (steppingImages)
        return;
    RestartRedrawSchedule(false);
    navigator->NewImage();
}

void FilterDialog::ShowOriginal(bool show)
{
    // Keeps the menu item, the preview and the view in step with one flag.
    originalShown = show;
    originalItem->setChecked(show);
    preview->setShowOriginal(show);
    previewView->setOriginalHeld(show);
}

void FilterDialog::originalPressed()
{
    ShowOriginal(true);
}

void FilterDialog::originalReleased()
{
    ShowOriginal(false);
}

bool FilterDialog::IsTextEntry(const QObject* receiver) const
{
    // A null receiver, such as the focus proxy of a widget that has none, is no text entry; an
    // editable combo box counts as one.
    if (qobject_cast<const QLineEdit*>(receiver) || qobject_cast<const QTextEdit*>(receiver) ||
        qobject_cast<const QPlainTextEdit*>(receiver) || qobject_cast<const QAbstractSpinBox*>(receiver))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(receiver);
    return combo && combo->isEditable();
}

// A key meant for another window (a file dialog, a completion list) or for a text field is not the
// preview's: a field's focus proxy (a completion list types into its line edit) counts as the field,
// and a key that a field did not take travels on to the field's parents, yet stays the field's.
bool FilterDialog::IsKeyForOthers(QObject* receiver) const
{
    // The cast holds because eventFilter checks isWidgetType first.
    const auto* widget = static_cast<const QWidget*>(receiver);
    if (widget->window() != this || IsTextEntry(receiver) || IsTextEntry(widget->focusProxy()))
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus && IsTextEntry(focus) && widget->isAncestorOf(focus);
}

// Qt hands each key first to the window and then to the widget; only the widget's delivery counts.
bool FilterDialog::eventFilter(QObject* receiver, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    // Until BuildDialog has made the preview view, every key passes through unhandled.
    if ((!press && event->type() != QEvent::KeyRelease) || !receiver->isWidgetType() || IsKeyForOthers(receiver) ||
        !previewView)
        return QDialog::eventFilter(receiver, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A handled key is consumed. Any other key goes on to its receiver, and a Control or Alt key
    // is also copied to the view.
    if (press ? HandleKeyPress(receiver, key) : HandleKeyRelease(key))
        return true;
    ForwardModifierToView(receiver, key);
    return false;
}

bool FilterDialog::HandleKeyPress(QObject* receiver, QKeyEvent* key)
{
    // Repeated Space presses are swallowed so the original stays shown while Space is held; other
    // repeats pass.
    if (key->isAutoRepeat())
        return key->key() == Qt::Key_Space;
    if (key->key() == Qt::Key_Space) {
        ShowOriginal(true);
        previewView->spacePressed();
        return true;
    }
    // H and Z switch tools only without modifiers, so shortcuts such as Ctrl+Z reach their
    // targets.
    if (key->modifiers() != Qt::NoModifier)
        return false;
    if (key->key() == Qt::Key_H) {
        setHandDrag();
        return true;
    }
    if (key->key() == Qt::Key_Z) {
        setZoomTool();
        return true;
    }
    return false;
}

bool FilterDialog::HandleKeyRelease(QKeyEvent* key)
{
    if (key->key() != Qt::Key_Space)
        return false;
    // Auto-repeat sends releases as well. Only the real release ends the original view, and every
    // Space release is consumed.
    if (!key->isAutoRepeat()) {
        ShowOriginal(false);
        previewView->spaceReleased();
    }
    return true;
}

// The view takes no focus; it sees Control and Alt wherever the focus is.
void FilterDialog::ForwardModifierToView(QObject* receiver, QKeyEvent* key)
{
    // The copy sent below passes through this filter again; the receiver test and forwardingKey
    // keep it from being forwarded once more.
    if (receiver == previewView || forwardingKey || (key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt))
        return;
    forwardingKey = true;
    // A copy goes to the view because the original is still on its way to its own receiver.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(previewView, &copy);
    forwardingKey = false;
}

// Return in a text field commits the field; it never presses OK, which would overwrite the photos.
void FilterDialog::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // QDialog would otherwise press the default OK button on Return or Enter.
    if (returnKey && focus && IsTextEntry(focus)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
