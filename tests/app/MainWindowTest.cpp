/*
 * Tests the main window's behaviour through the MainWindowTest fixture: the widgets each state
 * shows, how files arrive from the list, drops, file-open events and the chooser, which names are
 * refused, files handed over by a later copy, how a filter run ends on each outcome, and how
 * progress reaches the bars and labels. RecordingPrompts records each prompt as a text line, and
 * the fixture adds the window's signals to the same list, so most tests compare one ordered
 * sequence of events. Tests that need a window over a differently set-up adapter build their own
 * AdapterWithWindow, and ScriptedDialogs decides what the filter dialog returns.
 */
#include "app/HandOverSegment.h"
#include "app/StandaloneHostApplication.h"
#include "app/UserLockFile.h"
#include "filter/FilmKind.h"
#include "filter/GeneralFilter.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDropEvent>
#include <QFileOpenEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

// Widgets are compared through isHidden, so the states can be checked without showing the window,
// while isVisible would be false for every child of a hidden window.
struct WidgetState
{
    bool addFilesEnabled;
    bool batchShown;
    bool currentFileShown;
    bool filterButtonsShown;
};

// Each state is entered by emitting the window's own signals directly, with no filter or image
// involved.
TEST_F(MainWindowTest, EachStateSetsItsWidgets)
{
    auto expectState = [this](const WidgetState& state, const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Find<QPushButton>("Add Files...")->isEnabled(), state.addFilesEnabled);
        EXPECT_TRUE(window.findChild<QListWidget*>()->isEnabled());
        EXPECT_EQ(!Label("batchLabel")->isHidden(), state.batchShown);
        EXPECT_EQ(!Bar("batchBar")->isHidden(), state.batchShown);
        EXPECT_EQ(!Label("currentFileLabel")->isHidden(), state.currentFileShown);
        EXPECT_EQ(!Bar("currentFileBar")->isHidden(), state.currentFileShown);
        // The Cancel button appears and disappears together with the current file's bar and label.
        EXPECT_EQ(!Find<QPushButton>("Cancel")->isHidden(), state.currentFileShown);
        EXPECT_EQ(!window.BlackAndWhiteButton()->isHidden(), state.filterButtonsShown);
        EXPECT_EQ(!window.ColorFilmButton()->isHidden(), state.filterButtonsShown);
    };
    EXPECT_EQ(window.windowTitle(), Title);
    EXPECT_TRUE(window.acceptDrops());
    // Before any batch starts, the batch bar holds a single step.
    EXPECT_EQ(Bar("batchBar")->maximum(), 1);
    EXPECT_EQ(Bar("currentFileBar")->maximum(), 100);
    EXPECT_EQ(Find<QPushButton>("Cancel")->shortcut(), QKeySequence(Qt::Key_Escape));
    expectState({true, false, false, true}, "choosing");

    emit window.filterDialogInvoked();
    // While the dialog is open nothing can be added and the film buttons are hidden, but the list
    // stays enabled.
    expectState({false, false, false, false}, "dialog");

    emit window.filterDialogAccepted();
    expectState({false, false, true, false}, "batch");

    // The final state shows the same widgets as the batch state.
    emit window.imageProcessingDone();
    expectState({false, false, true, false}, "final");
}

// The small offscreen screen "B" is 800 x 500 at (1024, 0).
TEST_F(MainWindowTest, AWindowTooLargeForItsScreenOpensInItsAvailableArea)
{
    // 900 x 700 does not fit the 800 x 500 screen, and moving the window onto that screen must not
    // let it extend past it.
    window.resize(900, 700);
    window.move(1100, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.frameGeometry(), QRect(1024, 0, 800, 500));
}

// Files are listed in the order they arrive and duplicates are kept: b.tif twice, then the dropped
// file, then the opened one.
TEST_F(MainWindowTest, FilesArriveInOrderFromEverySource)
{
    const QString dropped = UnloadableFile("dropped.txt");
    window.fileAdded("/photos/b.tif");
    window.fileAdded("/photos/b.tif");

    QMimeData data;
    // Of the four URLs only the existing file is taken: the folder, the missing file and the web
    // address are left out.
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(velarix::test::TestHome()),
                  QUrl::fromLocalFile("/no/such/file.tif"), QUrl("https://example.com/c.tif")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starting from not accepted means that acceptance can only come from the window.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(Find<QPushButton>("Add Files...")->isHidden());

    QFileOpenEvent opened("/photos/opened.jpg");
    EXPECT_TRUE(HandleFileOpenEvent(&opened, &window));
    // A file-open event while choosing also hides the Add Files button.
    EXPECT_TRUE(Find<QPushButton>("Add Files...")->isHidden());
    QFileOpenEvent early("/photos/early.jpg");
    // Without a window the event is still handled, but early.jpg appears nowhere in the list.
    EXPECT_TRUE(HandleFileOpenEvent(&early, nullptr));
    QEvent other(QEvent::User);
    // Events of other types are left to the caller.
    EXPECT_FALSE(HandleFileOpenEvent(&other, &window));

    const QStringList expected {"/photos/b.tif", "/photos/b.tif", dropped, "/photos/opened.jpg"};
    EXPECT_EQ(window.GetFileNames(), expected);
    EXPECT_EQ(ListedItems(), expected);
}

// Writes the bytes to a file of the folder whose name is the given bytes; its path, as bytes.
QByteArray WriteNamedBytes(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    // The file is created through open with the raw name bytes, so the name reaches the file
    // system exactly as given, with no text conversion.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path.constData();
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
    return path;
}

// A dropped file whose name is not UTF-8 (caf\xE9.jpg, Latin-1) is left out with a line that names it,
// its bytes escaped; the file whose name is what a text of it would come back as
// (caf\xEF\xBF\xBD.jpg) is not taken in its place. A UTF-8 name is taken as it is.
TEST_F(MainWindowTest, ADroppedNameThatIsNotUtf8IsLeftOutByName)
{
    // The listed names are text relative to the folder; an empty list means the drop must add
    // nothing and warn.
    const struct
    {
        const char* name;
        QByteArray dropped;
        QByteArrayList beside;
        QStringList listed;
    } rows[] = {
        // The last row alone adds a file to the list.
        {"Latin-1 alone", "caf\xE9.jpg", {}, {}},
        {"Latin-1 beside its decoded twin", "caf\xE9.jpg", {"caf\xEF\xBF\xBD.jpg"}, {}},
        {"UTF-8", "caf\xC3\xA9.jpg", {}, {"caf\u00E9.jpg"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = velarix::test::HomeFile(QString("drop %1").arg(row.name));
        // Each row gets its own folder, so a file from one row cannot be taken for another's.
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray path = WriteNamedBytes(folder, row.dropped, "photo");
        for (const QByteArray& name : row.beside)
            WriteNamedBytes(folder, name, "another photo");
        // Clearing first leaves only what this row's drop records.
        prompts.events.clear();

        QMimeData data;
        // The uri-list is written by hand, with the name's bytes percent-encoded and slashes kept,
        // so the URL carries the name's bytes as they are.
        data.setData("text/uri-list", "file://" + path.toPercentEncoding("/") + "\r\n");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);

        QStringList listed;
        for (const QString& name : row.listed)
            listed << folder + '/' + name;
        EXPECT_EQ(window.GetFileNames(), listed);
        // The warning names the dropped file with its byte written as an escape, never the file
        // beside it.
        const QStringList said =
            row.listed.isEmpty() ? QStringList {"warning: Velarix 3 | '" + folder +
                                                "/caf\\xE9.jpg' is left out: its name is not UTF-8, and the program "
                                                "opens only files whose names are. Rename it, then add it again."}
                                 : QStringList();
        EXPECT_EQ(prompts.events.join('\n').toStdString(), said.join('\n').toStdString());
    }
}

// Qt's file chooser shows each byte of a name that is not UTF-8 as U+FFFD and answers with that name,
// which may lead to another file: such a name is left out by name; the others are added.
TEST_F(MainWindowTest, AChosenNameThatMayStandForBytesThatAreNotUtf8IsLeftOutByName)
{
    // Only the name containing U+FFFD is refused; the plain accented name is added.
    prompts.chosenFiles = {"/photos/caf\uFFFD.jpg", "/photos/caf\u00E9.jpg"};
    window.OnBrowseClicked();
    EXPECT_EQ(window.GetFileNames(), QStringList {"/photos/caf\u00E9.jpg"});
    // Index 1 skips the chooser's own recorded prompt, which comes first.
    EXPECT_EQ(prompts.events.value(1).toStdString(),
              "warning: Velarix 3 | '/photos/caf\uFFFD.jpg' is left out: the character \uFFFD in its name may stand "
              "for bytes that are not UTF-8, so the name may lead to another file. Rename it, then add it again.");
    // BrowseDir is kept in the settings, so it is removed here so it cannot reach other tests.
    QSettings().remove("BrowseDir");
}

TEST_F(MainWindowTest, DragWithoutUrlsIsRefused)
{
    // Plain text carrying a path is not a URL list, so the window must not accept the drag.
    QMimeData data;
    data.setText("/photos/a.tif");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// The film buttons close the window's column: "Black and White" above "Color Film".
TEST_F(MainWindowTest, FilmButtonsCloseTheColumnInTheirOrder)
{
    // The two buttons must be the column's last two items, in this order.
    QLayout* column = window.centralWidget()->layout();
    const int count = column->count();
    ASSERT_GE(count, 2);
    EXPECT_EQ(column->itemAt(count - 2)->widget(), window.BlackAndWhiteButton());
    EXPECT_EQ(column->itemAt(count - 1)->widget(), window.ColorFilmButton());
    EXPECT_EQ(window.BlackAndWhiteButton()->text(), "Black and White");
    EXPECT_EQ(window.ColorFilmButton()->text(), "Color Film");
    EXPECT_EQ(window.ColorFilmButton()->minimumSize(), QSize(150, 0));
}

TEST_F(MainWindowTest, AddFilesRemembersTheFolderOfTheFirstChosenFile)
{
    // The filter text is compared exactly as shown to the chooser.
    const QString filter = "TIFF Images(*.tif *.tiff *jpg *jpeg *.TIF *.TIFF *JPG *JPEG)";
    prompts.chosenFiles = {"/shoot/day1/DSC_0001.JPG", "/shoot/day2/b.tif"};
    Find<QPushButton>("Add Files...")->click();
    prompts.chosenFiles = {};
    Find<QPushButton>("Add Files...")->click();

    EXPECT_EQ(prompts.events,
              (QStringList {"choose: Open File |  | " + filter, "choose: Open File | /shoot/day1 | " + filter}));
    EXPECT_EQ(QSettings().value("BrowseDir").toString(), "/shoot/day1");
    EXPECT_EQ(window.GetFileNames(), (QStringList {"/shoot/day1/DSC_0001.JPG", "/shoot/day2/b.tif"}));
    // Choosing nothing adds no file and keeps the window in its choosing state.
    EXPECT_FALSE(Find<QPushButton>("Add Files...")->isHidden());
}

TEST_F(MainWindowTest, EmptyListStaysChoosingAndKeepsCollecting)
{
    // StartHandOver returns false here, so this copy keeps its segment and goes on collecting
    // files.
    ASSERT_FALSE(StartHandOver());
    window.ColorFilmButton()->click();
    window.BlackAndWhiteButton()->click();

    const QString message = "critical: " + Title + " | No images to process. Select an image and try again.";
    // Each of the two film buttons gives the same message once and the window stays choosing.
    EXPECT_EQ(prompts.events, (QStringList {message, message}));
    EXPECT_FALSE(window.ColorFilmButton()->isHidden());
    EXPECT_TRUE(handOver.IsCollecting());
    EXPECT_TRUE(handOver.HasSegment());
    window.fileAdded("/photos/later.tif");
    // After both refusals files can still be added.
    EXPECT_EQ(window.GetFileNames().size(), 1);
}

TEST_F(MainWindowTest, FilesWaitingWhenTheRunStartsJoinIt)
{
    const QString own = UnloadableFile("own.txt");
    const QString waiting = UnloadableFile("waiting.txt");
    window.fileAdded(own);
    ASSERT_FALSE(StartHandOver());
    {
        // A later copy is imitated by writing into the segment while holding its lock; the lock is
        // released at the end of this block, before the run starts.
        UserLockFile access(HandOverSegmentLockKey);
        ASSERT_TRUE(access.AcquireWithin(velarix::test::WaitLimitMilliseconds));
        HandOverSegment laterCopy(HandOverKey);
        ASSERT_EQ(laterCopy.Find(), HandOverSegment::State::Present);
        ASSERT_EQ(laterCopy.WriteList({waiting}), HandOverSegment::Written::Whole);
    }

    window.ColorFilmButton()->click();

    // The waiting file is added after the window's own, and the adapter gets both.
    EXPECT_EQ(window.GetFileNames(), (QStringList {own, waiting}));
    EXPECT_EQ(adapter.GetImageCount(), 2);
    // Starting the run takes the waiting list and removes the segment.
    EXPECT_FALSE(handOver.HasSegment());
}

TEST_F(MainWindowTest, NoLoadableFileEndsTheRunAfterItsMessage)
{
    const QString first = UnloadableFile("first.txt");
    const QString second = UnloadableFile("second.txt");
    window.fileAdded(first);
    window.fileAdded(second);
    ASSERT_FALSE(StartHandOver());

    window.ColorFilmButton()->click();

    // The critical message comes before imageLoadingFailed, and no dialog-accepted signal appears
    // between them.
    EXPECT_EQ(prompts.events,
              (QStringList {"signal: filterDialogInvoked",
                            "critical: " + Title +
                                " | One or more errors occurred while reading images.  No images were able to be "
                                "loaded, so the operation cannot continue.",
                            "signal: imageLoadingFailed"}));
    // The log gets one line for each file that failed, in list order.
    EXPECT_EQ(adapter.Log(), "Unable to load '" + first + "': Unsupported image format.\nUnable to load '" + second +
                                 "': Unsupported image format.\n");
    // A run that ends this way also stops the hand-over from collecting.
    EXPECT_FALSE(handOver.HasSegment());
    EXPECT_FALSE(handOver.IsCollecting());
}

TEST_F(MainWindowTest, LaterLoadableFileBecomesTheWorkingImageAfterTheLoadMessage)
{
    // Unreadable, readable, unreadable: the load message must come even though a later file loads.
    const QString unreadable = UnloadableFile("first.txt");
    const QString readable = velarix::test::HomeFile("second.tif");
    WriteRgbTiff(readable, 4, 3, 8, [](int x, int y, int c) { return uint16_t(x + y + c); });
    window.fileAdded(unreadable);
    window.fileAdded(readable);
    window.fileAdded(unreadable);

    window.BlackAndWhiteButton()->click();

    ASSERT_GE(prompts.events.size(), 2);
    EXPECT_EQ(prompts.events.mid(0, 2),
              (QStringList {"signal: filterDialogInvoked",
                            "critical: " + Title + " | One or more errors occurred while reading images."}));
    // The second file, index 1, becomes the working image, while the count still includes both
    // unloadable entries.
    EXPECT_EQ(adapter.GetImageIndex(), 1);
    EXPECT_EQ(adapter.GetImageCount(), 3);
    ASSERT_NE(adapter.WorkingSource(), nullptr);
    EXPECT_EQ(adapter.WorkingSource()->Bounds(), PixelRect(0, 0, 4, 3));
}

TEST_F(MainWindowTest, CancelAsksOnlyWhenTheBatchHasSeveralFiles)
{
    struct Case
    {
        int files;
        bool answer;
        bool asked;
        bool cancelled;
    };
    // With one file cancel needs no confirmation; with more it asks, and only a yes (the third
    // case) sets the abort flag.
    for (const Case& c : {Case {1, false, false, true}, Case {2, false, true, false}, Case {3, true, true, true}}) {
        AdapterWithWindow<> other;
        // The range is set directly, as a running batch would set it, with no files loaded.
        other.window.findChild<QProgressBar*>("batchBar")->setRange(0, c.files);
        prompts.events.clear();
        prompts.confirmAnswer = c.answer;
        other.window.cancelRender();
        // The fixture's prompts record the other window's question as well.
        EXPECT_EQ(!prompts.events.isEmpty(), c.asked) << c.files;
        if (c.asked) {
            EXPECT_EQ(prompts.events.first(), "confirm: " + Title + " | Are you sure you want to cancel?");
        }
        EXPECT_EQ(other.adapter.IsAbortRequested(), c.cancelled) << c.files;
    }
}

// Every dialog outcome other than a plain return of 0 ends as the same failure message followed by
// filterDialogFailed; a cancel gives only its signal.
TEST_F(MainWindowTest, DialogOutcomesEndTheRunWithTheirMessageAndSignal)
{
    struct Case
    {
        const char* name;
        std::function<int()> script;
        bool registered;
        QStringList tail;
    };
    const QString failed = "critical: " + Title + " | The operation failed.";
    const Case cases[] = {
        {"cancelled", [] { return 0; }, true, {"signal: filterDialogCanceled"}},
        {"failed", [] { return 7; }, true, {failed, "signal: filterDialogFailed"}},
        {"raised", []() -> int { throw std::runtime_error("broken"); }, true, {failed, "signal: filterDialogFailed"}},
        {"out of memory", []() -> int { throw std::bad_alloc(); }, true, {failed, "signal: filterDialogFailed"}},
        {"no dialog", [] { return 1; }, false, {failed, "signal: filterDialogFailed"}},
    };
    const QString path = velarix::test::HomeFile("dialog.tif");
    WriteRgbTiff(path, 4, 3, 8, [](int x, int y, int c) { return uint16_t(x * y + c); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterWithWindow<> other;
        other.window.fileAdded(path);
        bool runNamed = false;
        // The script records whether a current filter is set while the dialog runs, before
        // returning the case's outcome.
        ScriptedDialogs dialogs([&] {
            runNamed = CurrentGeneralFilter != nullptr;
            return c.script();
        });
        // Emptying the factory after ScriptedDialogs has installed its own leaves the run with no
        // dialog to make.
        if (!c.registered)
            SetFilterDialogFactory({});
        // The fixture connects only its own window, so the signals of this window are recorded
        // here.
        QObject::connect(&other.window, &MainWindow::filterDialogCanceled,
                         [this] { prompts.events << "signal: filterDialogCanceled"; });
        QObject::connect(&other.window, &MainWindow::filterDialogFailed,
                         [this] { prompts.events << "signal: filterDialogFailed"; });
        prompts.events.clear();

        other.window.BlackAndWhiteButton()->click();

        EXPECT_EQ(prompts.events, c.tail);
        EXPECT_EQ(dialogs.made, c.registered ? 1 : 0);
        EXPECT_EQ(runNamed, c.registered);
        if (c.registered) {
            // The Black and White button runs filter type 0.
            EXPECT_EQ(dialogs.lastFilterType, 0);
        }
        // Whatever the outcome, no current filter remains once the run has ended.
        EXPECT_EQ(CurrentGeneralFilter, nullptr);
    }
}

TEST_F(MainWindowTest, UnknownFilterTypeGivesTheCreationMessage)
{
    const QString path = velarix::test::HomeFile("unknown.tif");
    WriteRgbTiff(path, 2, 2, 8, [](int, int, int) { return uint16_t(9); });
    window.fileAdded(path);
    ScriptedDialogs dialogs([] { return 1; });

    // FilmKinds().size() is one past the last kind, so no filter can be created for it and no
    // dialog is made.
    window.RunFilter(FilmKinds().size());

    EXPECT_EQ(prompts.events,
              (QStringList {"signal: filterDialogInvoked",
                            "critical: " + Title +
                                " | General error processing image.  Reinstalling the product may fix the problem. (2)",
                            "signal: filterDialogFailed"}));
    EXPECT_EQ(dialogs.made, 0);
    EXPECT_EQ(CurrentGeneralFilter, nullptr);
}

// Its image is too wide for any 8-bit working copy.
class HugeSelectionAdapter : public StandaloneHostAdapter
{
public:
    // 1 << 30 columns by 2 rows is the selection the working copy is sized from.
    void GetSelectionBounds(PixelRect& bounds) override { bounds = PixelRect(0, 0, 1 << 30, 2); }
};

// A 16-bit file needs an 8-bit working copy, whose allocation for this selection is what fails
// here.
TEST_F(MainWindowTest, WorkingCopyOutOfMemoryEndsTheRunAsAFailure)
{
    const QString path = velarix::test::HomeFile("deep.tif");
    WriteRgbTiff(path, 4, 2, 16, [](int x, int, int c) { return uint16_t(1000 * x + c); });
    AdapterWithWindow<HugeSelectionAdapter> other;
    other.window.fileAdded(path);
    QObject::connect(&other.window, &MainWindow::filterDialogFailed,
                     [this] { prompts.events << "signal: filterDialogFailed"; });
    ScriptedDialogs dialogs([] { return 1; });

    other.window.ColorFilmButton()->click();

    EXPECT_EQ(prompts.events,
              (QStringList {"critical: " + Title + " | The operation failed.", "signal: filterDialogFailed"}));
    // The run fails before any dialog is made.
    EXPECT_EQ(dialogs.made, 0);
}

// Counts the paints of a progress bar and keeps the value that the last one showed.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QProgressBar* bar)
        : bar(bar)
    {
        // Filtering the bar's own events counts each paint it receives.
        bar->installEventFilter(this);
    }

    int paints = 0;
    int paintedValue = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The value is read while the paint happens, so it shows what was actually drawn.
            paintedValue = bar->value();
        }
        // Returning false lets the paint go ahead.
        return false;
    }

private:
    QProgressBar* bar;
};

// A progress step of the batch paints nothing while it is reported (on X a paint at once waits for
// the display server): the bars ask for a paint, which the next event pass makes with the new value.
// A long name being processed is cut short in its middle to the label's width; the window keeps its
// width.
TEST_F(MainWindowTest, ALongNameInTheProgressLineKeepsTheWindowsWidth)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The two signals move the window into its batch state, where the progress line is shown.
    emit window.filterDialogInvoked();
    emit window.filterDialogAccepted();
    emit adapter.BatchStarted(1);
    // Running the timers due now lets the batch start settle before the width is measured.
    ASSERT_TRUE(velarix::test::RunTimersDueWithin(1));
    const int width = window.width();
    // 120 and 251 characters make a name far wider than any label at this window size.
    const QString name = "/photos/" + QString("x").repeated(120) + "/" + QString("y").repeated(251) + ".tif";
    emit adapter.FileStarted(name);
    adapter.ReportProgress(0.5);
    ASSERT_TRUE(velarix::test::RunTimersDueWithin(1));

    QLabel* label = Label("currentFileLabel");
    EXPECT_EQ(window.width(), width);
    EXPECT_TRUE(label->text().startsWith("50% complete processing /photos/xxx")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("yyy.tif")) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    // The cut name must fit the label's contents width, as well as keep its start and end.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
}

TEST_F(MainWindowTest, ProgressStepsPaintTheBarsInTheNextEventPass)
{
    PaintCounter fileBar(Bar("currentFileBar"));
    PaintCounter batchBar(Bar("batchBar"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    emit window.filterDialogInvoked();
    emit window.filterDialogAccepted();
    emit adapter.BatchStarted(3);
    emit adapter.FileStarted("b.tif");
    // Waiting for the first paints of both bars makes sure the counts reset below start from a
    // settled window.
    ASSERT_TRUE(velarix::test::WaitUntil([&] { return fileBar.paints > 0 && batchBar.paints > 0; }));

    struct Step
    {
        const char* what;
        std::function<void()> report;
        PaintCounter& bar;
        int value;
        const char* label;
        QString text;
    };
    const Step steps[] = {
        {"a step of the file", [this] { adapter.ReportProgress(0.37); }, fileBar, 37, "currentFileLabel",
         "37% complete processing b.tif"},
        {"a step of the batch", [this] { emit adapter.BatchProgress(2); }, batchBar, 2, "batchLabel",
         "2 of 3 files processed"},
        {"the file's end", [this] { adapter.ReportProgress(1.0); }, fileBar, 100, "currentFileLabel",
         "100% complete processing b.tif"},
        {"the batch's end", [this] { emit adapter.BatchProgress(3); }, batchBar, 3, "batchLabel",
         "3 of 3 files processed"},
        {"the next file's start", [this] { adapter.ReportProgress(0.0); }, fileBar, 0, "currentFileLabel",
         "0% complete processing b.tif"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        fileBar.paints = 0;
        batchBar.paints = 0;
        step.report();
        // No paint during the report itself: it must only ask for one.
        EXPECT_EQ(fileBar.paints + batchBar.paints, 0);
        // The label's text changes at once, even though its painting waits.
        EXPECT_EQ(Label(step.label)->text(), step.text);
        // The next event pass must paint the reported bar with the new value.
        EXPECT_TRUE(velarix::test::WaitUntil([&] {
            return step.bar.paints > 0 && step.bar.paintedValue == step.value;
        })) << "painted "
            << step.bar.paintedValue;
    }
}

TEST_F(MainWindowTest, ClosingDuringTheBatchAsksToCancelInstead)
{
    for (const char* name : {"first.tif", "second.tif"}) {
        const QString path = velarix::test::HomeFile(name);
        WriteRgbTiff(path, 3, 2, 8, [](int x, int y, int c) { return uint16_t(x + y + c); });
        window.fileAdded(path);
    }
    // The dialog script returns 1, so the run goes on into its batch of two files.
    ScriptedDialogs dialogs([] { return 1; });
    // It starts true so the check fails unless the close was actually attempted and refused.
    bool closedDuringBatch = true;
    QObject::connect(Bar("batchBar"), &QProgressBar::valueChanged, [this, &closedDuringBatch](int value) {
        // Trying to close after the first file, while the batch is running, is turned into the
        // cancel question.
        if (value == 1)
            closedDuringBatch = window.close();
    });
    window.show();

    window.ColorFilmButton()->click();

    EXPECT_FALSE(closedDuringBatch);
    EXPECT_TRUE(prompts.events.contains("confirm: " + Title + " | Are you sure you want to cancel?"));
    // The refused close still leads to an abort request.
    EXPECT_TRUE(adapter.IsAbortRequested());
    EXPECT_EQ(prompts.events.last(), "signal: imageProcessingDone");
    // Once processing is done the window closes without asking.
    EXPECT_TRUE(window.close());
}

} // namespace
