#pragma once

#include <QFinalState>
#include <QMainWindow>
#include <QState>
#include <QStateMachine>
#include <QStringList>

#include <functional>

class IGeneralFilter;
class IHostAdapter;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class StandaloneHostAdapter;

// Starts the filter run of a type for the host; null when it cannot.
using FilterRunFactory = std::function<IGeneralFilter*(IHostAdapter* host, int filterType)>;

// The program's window: the files of the batch, the batch's progress (reported by the adapter's
// signals) with its Cancel button, and the state machine (choosing, dialog, batch, final) that
// shows and hides them. Reaching the final state quits the application.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(StandaloneHostAdapter* hostAdapter);

    // Where the filter road gets its filter run; without one, creating the run fails.
    void SetFilterRunFactory(FilterRunFactory factory) { createRun = std::move(factory); }

    // The filter road of one run of the film of the type number (filter/FilmKind.h).
    void RunFilter(int filterType);

    const QString& CurrentFileName() const { return currentFileName; }
    // Adds the files of the paths, each given as the bytes the file system holds; a path that the
    // program cannot carry as text (PathFromBytes) is left out, all such said in one box.
    void AddFilesByBytes(const QList<QByteArray>& paths);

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
    void OnBrowseClicked();
    void cancelRender();
    void SetCurrentFileName(const QString& name) { currentFileName = name; }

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
    // One warning box with the lines, each saying why a file was left out; none for no lines.
    void ShowLeftOut(const QStringList& lines);
    // Loads the list's images in order until one loads; false when none loaded. Reports failed loads.
    bool LoadFirstImage();
    bool PrepareWorkingImage();
    // Creates the filter run, runs its dialog and, when accepted, the batch; the run is released
    // on return.
    void RunDialogAndBatch(int filterType);
    void RunBatch(IGeneralFilter* run);
    void ConnectAdapter();
    void ShowBatchStarted(int fileCount);
    void ShowBatchProgress(int filesDone);
    void ShowFileProgress(double fraction);

    StandaloneHostAdapter* hostAdapter;
    FilterRunFactory createRun;
    QStringList fileNames;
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
