#include "app/HandOver.h"
#include "app/StandaloneHostAdapter.h"
#include "app/StandaloneHostApplication.h"
#include "app/Velarix3MainWindow.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDropEvent>
#include <QFileOpenEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString Title = "Velarix 3";

class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest() : window(&adapter)
    {
        adapter.SetMainWindow(&window);
        for (auto [signal, name] : {std::pair{&MainWindow::filterDialogInvoked, "filterDialogInvoked"},
                                    std::pair{&MainWindow::filterDialogAccepted, "filterDialogAccepted"},
                                    std::pair{&MainWindow::filterDialogCanceled, "filterDialogCanceled"},
                                    std::pair{&MainWindow::filterDialogFailed, "filterDialogFailed"},
                                    std::pair{&MainWindow::imageLoadingFailed, "imageLoadingFailed"},
                                    std::pair{&MainWindow::imageProcessingDone, "imageProcessingDone"}}) {
            const QString event = QString("signal: ") + name;
            QObject::connect(&window, signal, [this, event] { prompts.events << event; });
        }
        // The machine enters its first state once events are processed.
        EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QPushButton>("Cancel")->isHidden(); }));
    }

    template <typename T>
    T* Find(const QString& text) const
    {
        for (T* widget : window.findChildren<T*>())
            if (widget->property("text").toString() == text)
                return widget;
        return nullptr;
    }

    QStringList ListedItems() const
    {
        QStringList items;
        auto* list = window.findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }

    // The text file does not load: its suffix names no image format.
    QString UnloadableFile(const QString& name) const
    {
        const QString path = QDir(velarix::test::TestHome()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("not an image");
        return path;
    }

    RecordingPrompts prompts;
    StandaloneHostAdapter adapter;
    Velarix3MainWindow window;
};

struct WidgetState
{
    bool addFilesEnabled;
    bool batchShown;
    bool currentFileShown;
    bool filterButtonsShown;
};

TEST_F(MainWindowTest, EachStateSetsItsWidgets)
{
    auto expectState = [this](const WidgetState& state, const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Find<QPushButton>("Add Files...")->isEnabled(), state.addFilesEnabled);
        EXPECT_TRUE(window.findChild<QListWidget*>()->isEnabled());
        EXPECT_EQ(!window.BatchLabel()->isHidden(), state.batchShown);
        EXPECT_EQ(!window.BatchBar()->isHidden(), state.batchShown);
        EXPECT_EQ(!window.CurrentFileLabel()->isHidden(), state.currentFileShown);
        EXPECT_EQ(!window.CurrentFileBar()->isHidden(), state.currentFileShown);
        EXPECT_EQ(!Find<QPushButton>("Cancel")->isHidden(), state.currentFileShown);
        EXPECT_EQ(!window.BlackAndWhiteButton()->isHidden(), state.filterButtonsShown);
        EXPECT_EQ(!window.ColorFilmButton()->isHidden(), state.filterButtonsShown);
    };
    EXPECT_EQ(window.windowTitle(), Title);
    EXPECT_TRUE(window.acceptDrops());
    EXPECT_EQ(window.BatchBar()->maximum(), 1);
    EXPECT_EQ(window.CurrentFileBar()->maximum(), 100);
    EXPECT_EQ(Find<QPushButton>("Cancel")->shortcut(), QKeySequence(Qt::Key_Escape));
    expectState({true, false, false, true}, "choosing");

    emit window.filterDialogInvoked();
    expectState({false, false, false, false}, "dialog");

    emit window.filterDialogAccepted();
    expectState({false, false, true, false}, "batch");

    emit window.imageProcessingDone();
    expectState({false, false, true, false}, "final");
}

TEST_F(MainWindowTest, FilesArriveInOrderFromEverySource)
{
    const QString dropped = UnloadableFile("dropped.txt");
    window.fileAdded("/photos/b.tif");
    window.fileAdded("/photos/b.tif");

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(velarix::test::TestHome()),
                  QUrl::fromLocalFile("/no/such/file.tif"), QUrl("https://example.com/c.tif")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(Find<QPushButton>("Add Files...")->isHidden());

    QFileOpenEvent opened("/photos/opened.jpg");
    EXPECT_TRUE(HandleFileOpenEvent(&opened, &window));
    EXPECT_TRUE(Find<QPushButton>("Add Files...")->isHidden());
    QFileOpenEvent early("/photos/early.jpg");
    EXPECT_TRUE(HandleFileOpenEvent(&early, nullptr));
    QEvent other(QEvent::User);
    EXPECT_FALSE(HandleFileOpenEvent(&other, &window));

    const QStringList expected{"/photos/b.tif", "/photos/b.tif", dropped, "/photos/opened.jpg"};
    EXPECT_EQ(window.GetFileNames(), expected);
    EXPECT_EQ(ListedItems(), expected);
}

TEST_F(MainWindowTest, DragWithoutUrlsIsRefused)
{
    QMimeData data;
    data.setText("/photos/a.tif");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(MainWindowTest, AddFilesRemembersTheFolderOfTheFirstChosenFile)
{
    const QString filter = "TIFF Images(*.tif *.tiff *jpg *jpeg)";
    prompts.chosenFiles = {"/shoot/day1/DSC_0001.JPG", "/shoot/day2/b.tif"};
    Find<QPushButton>("Add Files...")->click();
    prompts.chosenFiles = {};
    Find<QPushButton>("Add Files...")->click();

    EXPECT_EQ(prompts.events, (QStringList{"choose: Open File |  | " + filter,
                                           "choose: Open File | /shoot/day1 | " + filter}));
    EXPECT_EQ(QSettings().value("BrowseDir").toString(), "/shoot/day1");
    EXPECT_EQ(window.GetFileNames(), (QStringList{"/shoot/day1/DSC_0001.JPG", "/shoot/day2/b.tif"}));
    EXPECT_FALSE(Find<QPushButton>("Add Files...")->isHidden());
}

TEST_F(MainWindowTest, EmptyListStaysChoosingAndKeepsCollecting)
{
    ASSERT_FALSE(HandOverToRunningInstance(&window));
    window.ColorFilmButton()->click();
    window.BlackAndWhiteButton()->click();

    const QString message = "critical: " + Title + " | No images to process. Select an image and try again.";
    EXPECT_EQ(prompts.events, (QStringList{message, message}));
    EXPECT_FALSE(window.ColorFilmButton()->isHidden());
    EXPECT_TRUE(window.IsCollecting());
    EXPECT_NE(window.SharedSegment(), nullptr);
    window.fileAdded("/photos/later.tif");
    EXPECT_EQ(window.GetFileNames().size(), 1);
}

TEST_F(MainWindowTest, NoLoadableFileEndsTheRunAfterItsMessage)
{
    const QString first = UnloadableFile("first.txt");
    const QString second = UnloadableFile("second.txt");
    window.fileAdded(first);
    window.fileAdded(second);
    ASSERT_FALSE(HandOverToRunningInstance(&window));

    window.ColorFilmButton()->click();

    EXPECT_EQ(prompts.events,
              (QStringList{"signal: filterDialogInvoked",
                           "critical: " + Title
                               + " | One or more errors occurred while reading images.  No images were able to be "
                                 "loaded, so the operation cannot continue.",
                           "signal: imageLoadingFailed"}));
    EXPECT_EQ(adapter.Log(), "Unable to load '" + first + "': Unsupported image format.\nUnable to load '" + second
                                 + "': Unsupported image format.\n");
    EXPECT_EQ(window.SharedSegment(), nullptr);
    EXPECT_FALSE(window.IsCollecting());
}

TEST_F(MainWindowTest, LaterLoadableFileBecomesTheWorkingImageAfterTheLoadMessage)
{
    const QString unreadable = UnloadableFile("first.txt");
    const QString readable = QDir(velarix::test::TestHome()).filePath("second.tif");
    WriteRgbTiff(readable, 4, 3, 8, [](int x, int y, int c) { return uint16_t(x + y + c); });
    window.fileAdded(unreadable);
    window.fileAdded(readable);
    window.fileAdded(unreadable);

    window.BlackAndWhiteButton()->click();

    ASSERT_GE(prompts.events.size(), 2);
    EXPECT_EQ(prompts.events.mid(0, 2),
              (QStringList{"signal: filterDialogInvoked",
                           "critical: " + Title + " | One or more errors occurred while reading images."}));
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
    for (const Case& c : {Case{1, false, false, true}, Case{2, false, true, false}, Case{3, true, true, true}}) {
        StandaloneHostAdapter otherAdapter;
        Velarix3MainWindow other(&otherAdapter);
        otherAdapter.SetMainWindow(&other);
        other.BatchBar()->setRange(0, c.files);
        prompts.events.clear();
        prompts.confirmAnswer = c.answer;
        other.cancelRender();
        EXPECT_EQ(!prompts.events.isEmpty(), c.asked) << c.files;
        if (c.asked) {
            EXPECT_EQ(prompts.events.first(), "confirm: " + Title + " | Are you sure you want to cancel?");
        }
        EXPECT_EQ(other.IsCancelRequested(), c.cancelled) << c.files;
        EXPECT_EQ(otherAdapter.IsAbortRequested(), c.cancelled) << c.files;
    }
}

} // namespace
