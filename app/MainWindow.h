#pragma once

#include <QFinalState>
#include <QMainWindow>
#include <QState>
#include <QStateMachine>
#include <QStringList>
#include <QTimer>

#include <memory>

class FirstCopyLock;
class IGeneralFilter;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSharedMemory;
class QVBoxLayout;
class StandaloneHostAdapter;

// The program's window: the files of the batch, the batch's progress with its Cancel button, and
// the state machine (choosing, dialog, batch, final) that shows and hides them. Reaching the final
// state quits the application.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(StandaloneHostAdapter* hostAdapter);
    ~MainWindow() override;

    // The filter road of one run: 1 Color Film, 0 Black and White.
    void RunFilter(int filterType);

    // The hand-over segment, owned by the window from here on; null once a run has started.
    void SetSharedSegment(QSharedMemory* segment);
    QSharedMemory* SharedSegment() const { return sharedSegment.get(); }
    void SetFirstCopyLock(std::unique_ptr<FirstCopyLock> lock);
    void StartHandOverTimer();
    bool IsCollecting() const { return handOverTimer.isActive(); }

    bool IsCancelRequested() const { return cancelRequested; }
    const QString& CurrentFileName() const { return currentFileName; }
    void SetCurrentFileName(const QString& name) { currentFileName = name; }

    QLabel* BatchLabel() const { return batchLabel; }
    QProgressBar* BatchBar() const { return batchBar; }
    QLabel* CurrentFileLabel() const { return currentFileLabel; }
    QProgressBar* CurrentFileBar() const { return currentFileBar; }

signals:
    void filterDialogInvoked();
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();
    void imageLoadingFailed();
    void imageProcessingDone();

public slots:
    void fileAdded(const QString& fileName);
    void HideBrowseButton();
    QStringList GetFileNames() const { return fileNames; }
    void CheckForClients();
    void OnBrowseClicked();
    void cancelRender();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // While the batch runs, closing asks to cancel instead: the batch must not lose its window.
    void closeEvent(QCloseEvent* event) override;

    QVBoxLayout* ContentLayout() const { return contentLayout; }

    QStateMachine stateMachine;
    QState* choosingState;
    QState* dialogState;
    QState* batchState;
    QFinalState* finalState;

private:
    void BuildWidgets();
    void BuildStateMachine();
    void ShowError(const char* text);
    // Loads the list's images in order until one loads; false when none loaded. Reports failed loads.
    bool LoadFirstImage();
    bool PrepareWorkingImage();
    // Creates the filter run, runs its dialog and, when accepted, the batch; the run is released
    // on return.
    void RunDialogAndBatch(int filterType);
    void RunBatch(IGeneralFilter* run);
    void EndHandOver();
    void TakeWaitingFiles();

    StandaloneHostAdapter* hostAdapter;
    QStringList fileNames;
    std::unique_ptr<QSharedMemory> sharedSegment;
    std::unique_ptr<FirstCopyLock> firstCopyLock;
    QTimer handOverTimer;
    bool cancelRequested = false;
    bool batchRunning = false;
    QString currentFileName;

    QVBoxLayout* contentLayout;
    QPushButton* addFilesButton;
    QListWidget* fileList;
    QLabel* batchLabel;
    QProgressBar* batchBar;
    QLabel* currentFileLabel;
    QProgressBar* currentFileBar;
    QPushButton* cancelButton;
};
