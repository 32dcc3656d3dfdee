/*
 * Shows the batch's file list and its progress, and drives one filter run over that list. Files
 * arrive from the command line, the browse chooser, drops and the hand-over, and each lands in
 * fileAdded, which keeps the name list and the list widget in step. A state machine moves from
 * choosing to the dialog to the batch on the window's own signals, and each state sets which
 * widgets are enabled or visible. Reaching the final state quits the application. RunFilter needs
 * one image loaded and the source buffer prepared before the dialog runs, and the batch runs only
 * after the dialog answers Done. Progress arrives through the adapter's signals.
 */
#include "app/MainWindow.h"

#include "app/BaseGraphicsApplication.h"
#include "app/PathBytes.h"
#include "app/StandaloneHostAdapter.h"
#include "core/support/SafeConversions.h"
#include "filter/GeneralFilter.h"
#include "gui/UserPrompts.h"
#include "gui/WindowFit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalTransition>
#include <QUrl>
#include <QVBoxLayout>

#include <new>
#include <optional>
#include <sys/stat.h>

namespace {

// QProgressBar::setValue paints a step it can show at once, and on X a paint at once waits for the
// display server, each progress report of a render in turn. The value is set with the bar's updates
// held off instead; turning them on again asks for a paint, which the next event pass makes.
void ShowValue(QProgressBar& bar, int value)
{
    // An unchanged value skips the toggle, so no paint is asked for.
    if (bar.value() == value)
        return;
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    bar.setUpdatesEnabled(true);
}

} // namespace

MainWindow::MainWindow(StandaloneHostAdapter* hostAdapter)
    : hostAdapter(hostAdapter)
{
    BuildWidgets();
    ConnectAdapter();
    // The state machine assigns properties to the widgets, so they must already exist.
    BuildStateMachine();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAcceptDrops(true);
    setWindowTitle(BaseGraphicsApplication::ProductName());
    FitWindowWhenShown(*this);
    // Started last, once every state and transition is added. Entering the initial state hides the
    // progress widgets.
    stateMachine.start();
}

void MainWindow::BuildWidgets()
{
    addFilesButton = new QPushButton(tr("Add Files..."));
    addFilesButton->setMinimumSize(50, 0);
    addFilesButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(addFilesButton, &QPushButton::clicked, this, &MainWindow::OnBrowseClicked);

    auto* caption = new QLabel(tr("Files to process:"));
    fileList = new QListWidget;
    fileList->setMinimumSize(400, 250);

    batchLabel = new QLabel;
    batchLabel->setObjectName("batchLabel");
    batchBar = new QProgressBar;
    batchBar->setObjectName("batchBar");
    batchBar->setTextVisible(false);
    // The range stays 0 to 1 until ShowBatchStarted sets the file count. cancelRender reads this
    // maximum.
    batchBar->setRange(0, 1);
    currentFileLabel = new QLabel;
    currentFileLabel->setObjectName("currentFileLabel");
    // It names the file being processed, which is shown as it is named, never read as markup. The
    // window's width decides the label's, never the name's length: a long name is cut short.
    currentFileLabel->setTextFormat(Qt::PlainText);
    currentFileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    currentFileBar = new QProgressBar;
    currentFileBar->setObjectName("currentFileBar");
    currentFileBar->setTextVisible(false);
    // The bar runs in percent; ShowFileProgress maps the fraction onto this range.
    currentFileBar->setRange(0, 100);

    cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setToolTip(tr("Click to cancel the render operation."));
    // Escape triggers the same slot as a click.
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(cancelButton, &QPushButton::clicked, this, &MainWindow::cancelRender);

    auto* content = new QWidget;
    contentLayout = new QVBoxLayout(content);
    for (QWidget* widget :
         {static_cast<QWidget*>(addFilesButton), static_cast<QWidget*>(caption), static_cast<QWidget*>(fileList),
          static_cast<QWidget*>(batchLabel), static_cast<QWidget*>(batchBar), static_cast<QWidget*>(currentFileLabel),
          static_cast<QWidget*>(currentFileBar), static_cast<QWidget*>(cancelButton)})
        contentLayout->addWidget(widget, 0);
    setCentralWidget(content);
}

// The batch's progress comes from the adapter.
void MainWindow::ConnectAdapter()
{
    connect(hostAdapter, &StandaloneHostAdapter::BatchStarted, this, &MainWindow::ShowBatchStarted);
    connect(hostAdapter, &StandaloneHostAdapter::BatchProgress, this, &MainWindow::ShowBatchProgress);
    connect(hostAdapter, &StandaloneHostAdapter::FileStarted, this, &MainWindow::SetCurrentFileName);
    connect(hostAdapter, &StandaloneHostAdapter::FileProgress, this, &MainWindow::ShowFileProgress);
}

void MainWindow::BuildStateMachine()
{
    choosingState = new QState;
    dialogState = new QState;
    batchState = new QState;
    finalState = new QFinalState;

    choosingState->assignProperty(addFilesButton, "enabled", true);
    dialogState->assignProperty(addFilesButton, "enabled", false);
    batchState->assignProperty(addFilesButton, "enabled", false);
    for (QState* state : {choosingState, dialogState, batchState})
        state->assignProperty(fileList, "enabled", true);
    for (QState* state : {choosingState, dialogState})
        for (QWidget* widget : {static_cast<QWidget*>(batchLabel), static_cast<QWidget*>(batchBar),
                                static_cast<QWidget*>(currentFileLabel), static_cast<QWidget*>(currentFileBar),
                                static_cast<QWidget*>(cancelButton)})
            state->assignProperty(widget, "visible", false);
    // The batch label and bar are left out here, so ShowBatchStarted alone shows them, and only
    // for more than one file.
    for (QWidget* widget : {static_cast<QWidget*>(currentFileLabel), static_cast<QWidget*>(currentFileBar),
                            static_cast<QWidget*>(cancelButton)})
        batchState->assignProperty(widget, "visible", true);

    choosingState->addTransition(this, &MainWindow::filterDialogInvoked, dialogState);
    dialogState->addTransition(this, &MainWindow::filterDialogAccepted, batchState);
    // A cancelled or failed dialog, like a load failure, leads to the final state, which quits the
    // program.
    dialogState->addTransition(this, &MainWindow::filterDialogCanceled, finalState);
    dialogState->addTransition(this, &MainWindow::filterDialogFailed, finalState);
    dialogState->addTransition(this, &MainWindow::imageLoadingFailed, finalState);
    batchState->addTransition(this, &MainWindow::imageProcessingDone, finalState);

    for (QAbstractState* state :
         {static_cast<QAbstractState*>(choosingState), static_cast<QAbstractState*>(dialogState),
          static_cast<QAbstractState*>(batchState), static_cast<QAbstractState*>(finalState)})
        stateMachine.addState(state);
    stateMachine.setInitialState(choosingState);
    connect(&stateMachine, &QStateMachine::finished, qApp, &QCoreApplication::quit);
}

void MainWindow::fileAdded(const QString& fileName)
{
    // No check for a name already listed, so the same path added twice is listed twice.
    fileNames.append(fileName);
    fileList->addItem(fileName);
}

void MainWindow::AddFilesByBytes(const QList<QByteArray>& paths)
{
    QStringList leftOut;
    for (const QByteArray& path : paths) {
        // A name that is not UTF-8 has no QString form, so it becomes a warning line instead of a
        // list entry.
        if (const std::optional<QString> text = PathFromBytes(path))
            fileAdded(*text);
        else
            leftOut << NotUtf8Line(path);
    }
    ShowLeftOut(leftOut);
}

void MainWindow::ShowLeftOut(const QStringList& lines)
{
    // Nothing is shown when every file was added.
    if (!lines.isEmpty())
        UserPrompts::Current().Warning(this, BaseGraphicsApplication::ProductName(), lines.join(u'\n'));
}

void MainWindow::HideBrowseButton()
{
    addFilesButton->hide();
}

void MainWindow::OnBrowseClicked()
{
    QSettings settings;
    // The remembered folder is empty until a first choice is saved below.
    const QString folder = settings.value("BrowseDir", QString()).toString();
    const QStringList chosen = UserPrompts::Current().ChooseFilesToOpen(
        this, QStringLiteral("Open File"), folder,
        QStringLiteral("TIFF Images(*.tif *.tiff *jpg *jpeg *.TIF *.TIFF *JPG *JPEG)"));
    if (chosen.isEmpty())
        return;
    // The folder of the first chosen file is remembered for the next browse.
    settings.setValue("BrowseDir", QFileInfo(chosen.first()).absolutePath());
    // The chooser shows each byte of a name that is not UTF-8 as U+FFFD and answers with that name,
    // which the file system does not hold, or holds as another file.
    QStringList leftOut;
    for (const QString& path : chosen) {
        if (path.contains(QChar::ReplacementCharacter))
            leftOut << tr("'%1' is left out: the character \uFFFD in its name may stand for bytes that are not "
                          "UTF-8, so the name may lead to another file. Rename it, then add it again.")
                           .arg(path);
        else
            fileAdded(path);
    }
    ShowLeftOut(leftOut);
}

void MainWindow::cancelRender()
{
    // The maximum exceeds 1 only after ShowBatchStarted with two or more files. A single-file run,
    // or a click before any batch, cancels without asking.
    if (batchBar->maximum() > 1 && !UserPrompts::Current().Confirm(this, BaseGraphicsApplication::ProductName(),
                                                                   tr("Are you sure you want to cancel?")))
        return;
    hostAdapter->RequestAbort();
}

void MainWindow::ShowBatchStarted(int fileCount)
{
    // For example, 3 files give a bar from 0 to 3, shown along with its label.
    batchBar->setRange(0, fileCount);
    batchBar->setVisible(fileCount > 1);
    batchLabel->setVisible(fileCount > 1);
}

void MainWindow::ShowBatchProgress(int filesDone)
{
    ShowValue(*batchBar, filesDone);
    // For example, "2 of 3 files processed".
    batchLabel->setText(tr("%1 of %2 files processed").arg(filesDone).arg(batchBar->maximum()));
}

// The name is cut short in its middle, where a path is least telling, to what the label's width
// leaves it once the label is shown; a hidden label has no width of its own yet.
void MainWindow::ShowFileProgress(double fraction)
{
    const int span = currentFileBar->maximum() - currentFileBar->minimum();
    // For example, a fraction of 0.456 gives 0 + 100 × 0.456 = 45.6, truncated to 45, while the
    // text below rounds it to "46%".
    ShowValue(*currentFileBar, TruncateToInt(currentFileBar->minimum() + span * fraction));
    // arg fills only the lowest marker, %1, and leaves %2 for the name.
    const QString text = tr("%1% complete processing %2").arg(QString::number(fraction * 100, 'f', 0));
    if (!currentFileLabel->isVisible()) {
        currentFileLabel->setText(text.arg(currentFileName));
        return;
    }
    const QFontMetrics metrics = currentFileLabel->fontMetrics();
    // The room is the label's width less the text without the name. For example, a 300-pixel label
    // holding 180 pixels of text leaves 120 for the name.
    const int room = currentFileLabel->contentsRect().width() - metrics.horizontalAdvance(text.arg(QString()));
    currentFileLabel->setText(text.arg(metrics.elidedText(currentFileName, Qt::ElideMiddle, room)));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!batchRunning) {
        QMainWindow::closeEvent(event);
        return;
    }
    // During a batch, closing becomes a cancel request, and the window stays open.
    event->ignore();
    cancelRender();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only URI lists are accepted, since dropEvent reads nothing else.
    if (event->mimeData()->hasFormat("text/uri-list"))
        event->acceptProposedAction();
}

// The dropped list is read as bytes: a URL's text would turn a name that is not UTF-8 into another.
void MainWindow::dropEvent(QDropEvent* event)
{
    QList<QByteArray> files;
    for (const QByteArray& path : LocalPathsOfUriList(event->mimeData()->data(QStringLiteral("text/uri-list")))) {
        struct stat status
        {
        };
        // stat follows links, so a link to a regular file is kept. Folders and missing paths are
        // dropped without a message.
        if (::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode))
            files << path;
    }
    AddFilesByBytes(files);
    event->acceptProposedAction();
}

void MainWindow::ShowError(const char* text)
{
    // The text is translated at the call, so callers pass untranslated source strings.
    UserPrompts::Current().Critical(this, BaseGraphicsApplication::ProductName(), tr(text));
}

void MainWindow::RunFilter(int filterType)
{
    // With nothing listed, no signal is emitted and the machine stays in choosing.
    if (fileNames.isEmpty()) {
        ShowError("No images to process. Select an image and try again.");
        return;
    }
    // Ends the hand-over (connected by main) before the list is handed to the adapter.
    emit filterDialogInvoked();
    hostAdapter->SetFiles(fileNames);
    if (!LoadFirstImage() || !PrepareWorkingImage())
        return;
    RunDialogAndBatch(filterType);
}

bool MainWindow::LoadFirstImage()
{
    bool failed = false;
    // Images are tried in order until one loads. For example, if the first fails and the second
    // loads, the warning is shown and the run goes on.
    for (int i = 0; i < hostAdapter->GetImageCount(); ++i) {
        if (hostAdapter->LoadImageAt(i, false)) {
            if (failed)
                ShowError("One or more errors occurred while reading images.");
            return true;
        }
        failed = true;
    }
    ShowError("One or more errors occurred while reading images.  No images were able to be loaded, so the "
              "operation cannot continue.");
    // No image loaded, so the machine moves to the final state and the program quits.
    emit imageLoadingFailed();
    return false;
}

// The 8-bit copy of a 16-bit image may not fit in memory; the run then ends as a dialog that ran
// out of memory does.
bool MainWindow::PrepareWorkingImage()
{
    try {
        hostAdapter->PrepareSourceBuffer();
        return true;
    } catch (const std::bad_alloc&) {
        ShowError("The operation failed.");
        emit filterDialogFailed();
        return false;
    }
}

void MainWindow::RunDialogAndBatch(int filterType)
{
    // Without a factory set, the run is treated as one that could not be made.
    IGeneralFilter* created = createRun ? createRun(hostAdapter, filterType) : nullptr;
    if (!created) {
        ShowError("General error processing image.  Reinstalling the product may fix the problem. (2)");
        emit filterDialogFailed();
        return;
    }
    // The deleter frees the run on every path out of this method, the batch's included.
    const std::shared_ptr<IGeneralFilter> run(created, DeleteGeneralFilter);
    const QMResult dialogResult = run->ShowDialog();
    if (dialogResult == QMResult::Done) {
        emit filterDialogAccepted();
        RunBatch(run.get());
    } else if (dialogResult == QMResult::Cancelled) {
        emit filterDialogCanceled();
    } else {
        ShowError("The operation failed.");
        emit filterDialogFailed();
    }
}

void MainWindow::RunBatch(IGeneralFilter* run)
{
    // Set for the span of ProcessAllImages, during which closeEvent turns a close into a cancel.
    batchRunning = true;
    const QMResult batchResult = hostAdapter->ProcessAllImages(run);
    batchRunning = false;
    // A cancelled batch ends without an error message.
    if (batchResult != QMResult::Done && batchResult != QMResult::Cancelled)
        ShowError("The operation failed.");
    // Leads to the final state, which quits the program whatever the batch's result.
    emit imageProcessingDone();
}
