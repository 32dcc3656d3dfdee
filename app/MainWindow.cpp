#include "app/MainWindow.h"

#include "app/BaseGraphicsApplication.h"
#include "app/FirstCopyLock.h"
#include "app/HandOver.h"
#include "app/StandaloneHostAdapter.h"
#include "app/UserPrompts.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSharedMemory>
#include <QSignalTransition>
#include <QUrl>
#include <QVBoxLayout>

#include <new>

namespace {

constexpr int HandOverIntervalMs = 25;

} // namespace

MainWindow::MainWindow(StandaloneHostAdapter* hostAdapter)
    : hostAdapter(hostAdapter)
{
    BuildWidgets();
    connect(&handOverTimer, &QTimer::timeout, this, &MainWindow::CheckForClients);
    BuildStateMachine();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAcceptDrops(true);
    setWindowTitle(BaseGraphicsApplication::ProductName());
    stateMachine.start();
}

MainWindow::~MainWindow()
{
    sharedSegment.reset();
    firstCopyLock.reset();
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
    batchBar = new QProgressBar;
    batchBar->setTextVisible(false);
    batchBar->setRange(0, 1);
    currentFileLabel = new QLabel;
    currentFileBar = new QProgressBar;
    currentFileBar->setTextVisible(false);
    currentFileBar->setRange(0, 100);

    cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setToolTip(tr("Click to cancel the render operation."));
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
    for (QWidget* widget : {static_cast<QWidget*>(currentFileLabel), static_cast<QWidget*>(currentFileBar),
                            static_cast<QWidget*>(cancelButton)})
        batchState->assignProperty(widget, "visible", true);

    choosingState->addTransition(this, &MainWindow::filterDialogInvoked, dialogState);
    dialogState->addTransition(this, &MainWindow::filterDialogAccepted, batchState);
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
    fileNames.append(fileName);
    fileList->addItem(fileName);
}

void MainWindow::HideBrowseButton()
{
    addFilesButton->hide();
}

void MainWindow::SetSharedSegment(QSharedMemory* segment)
{
    sharedSegment.reset(segment);
}

void MainWindow::SetFirstCopyLock(std::unique_ptr<FirstCopyLock> lock)
{
    firstCopyLock = std::move(lock);
}

void MainWindow::StartHandOverTimer()
{
    handOverTimer.start(HandOverIntervalMs);
}

void MainWindow::CheckForClients()
{
    if (!sharedSegment || !sharedSegment->lock())
        return;
    TakeWaitingFiles();
    sharedSegment->unlock();
}

void MainWindow::TakeWaitingFiles()
{
    for (const QString& path : ReadSegmentList(*sharedSegment))
        fileAdded(path);
    WriteSegmentList(*sharedSegment, {});
}

// Ends collecting for good. The collector's mark is given up while the segment is locked, so a
// later copy either appends before the last collection or finds no collector and runs on its own.
void MainWindow::EndHandOver()
{
    handOverTimer.stop();
    if (sharedSegment->lock()) {
        firstCopyLock.reset();
        TakeWaitingFiles();
        sharedSegment->unlock();
    }
    firstCopyLock.reset();
    sharedSegment.reset();
}

void MainWindow::OnBrowseClicked()
{
    QSettings settings;
    const QString folder = settings.value("BrowseDir", QString()).toString();
    const QStringList chosen = UserPrompts::Current().ChooseFilesToOpen(
        this, QStringLiteral("Open File"), folder, QStringLiteral("TIFF Images(*.tif *.tiff *jpg *jpeg)"));
    if (chosen.isEmpty())
        return;
    settings.setValue("BrowseDir", QFileInfo(chosen.first()).absolutePath());
    for (const QString& path : chosen)
        fileAdded(path);
}

void MainWindow::cancelRender()
{
    if (batchBar->maximum() > 1 && !UserPrompts::Current().Confirm(this, BaseGraphicsApplication::ProductName(),
                                                                   tr("Are you sure you want to cancel?")))
        return;
    cancelRequested = true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!batchRunning) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    cancelRender();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat("text/uri-list"))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            fileAdded(path);
    }
    event->acceptProposedAction();
}

void MainWindow::ShowError(const char* text)
{
    UserPrompts::Current().Critical(this, BaseGraphicsApplication::ProductName(), tr(text));
}

void MainWindow::RunFilter(int filterType)
{
    if (fileNames.isEmpty()) {
        ShowError("No images to process. Select an image and try again.");
        return;
    }
    if (sharedSegment)
        EndHandOver();
    emit filterDialogInvoked();
    hostAdapter->SetFiles(fileNames);
    if (!LoadFirstImage() || !PrepareWorkingImage())
        return;
    RunDialogAndBatch(filterType);
}

bool MainWindow::LoadFirstImage()
{
    bool failed = false;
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
    IGeneralFilter* created = CreateGeneralFilter(hostAdapter, filterType);
    if (!created) {
        ShowError("General error processing image.  Reinstalling the product may fix the problem. (2)");
        emit filterDialogFailed();
        return;
    }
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
    batchRunning = true;
    const QMResult batchResult = hostAdapter->ProcessAllImages(run);
    batchRunning = false;
    if (batchResult != QMResult::Done && batchResult != QMResult::Cancelled)
        ShowError("The operation failed.");
    emit imageProcessingDone();
}
