// A photo's name is shown as it is named, wherever the program shows it: the batch's progress
// label, the box of a failed load and the batch log. A name that holds markup is never read as
// markup, so an image it names is not loaded (a FIFO there would hold the program for good) and a
// link in it opens nothing, by a click neither, as root after sudo too.
#include "gui/DesktopOpener.h"
#include "system/OpenAsUserWhoElevated.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScopedVariable.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Watches a FIFO for a reader: a reader that opens it is let go at once (a writer opens it and
// closes it again, so the read ends), and counted.
class FifoReaderWatch
{
public:
    explicit FifoReaderWatch(const QString& path)
        : path(QFile::encodeName(path))
        , watcher([this] { Watch(); })
    {
    }
    ~FifoReaderWatch()
    {
        stop = true;
        watcher.join();
    }

    bool ReaderSeen() const { return readers > 0; }

private:
    void Watch()
    {
        while (!stop) {
            const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ++readers;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QByteArray path;
    std::atomic<bool> stop {false};
    std::atomic<int> readers {0};
    std::thread watcher;
};

// Records every address this process opens itself, past the one opener.
class OpenedHere : public QObject
{
    Q_OBJECT

public:
    OpenedHere()
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~OpenedHere() override
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

public slots:
    void Open(const QUrl& address) { addresses << address.toString(); }

public:
    QStringList addresses;
};

// The text a label shows, as a reader sees it: its document's text where it lays one out, its text
// otherwise; the no-break spaces and the unseen joiners that keep a path whole are read as a blank
// and as nothing.
QString ShownText(const QLabel& label)
{
    const auto* document = label.findChild<QTextDocument*>();
    QString shown = document ? document->toPlainText() : label.text();
    shown.remove(QChar(0x2060));
    shown.replace(QChar(0x00a0), u' ');
    return shown;
}

// Clicks the label all over, as a user might click a link in it.
void ClickAllOver(QLabel& label)
{
    for (int y = 1; y < label.height(); y += 3) {
        for (int x = 1; x < label.width(); x += 3)
            QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(x, y));
    }
}

// Runs the check on the modal window that the action opens, then closes it.
void WhenModalShown(const std::function<void(QWidget&)>& check, const std::function<void()>& action)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            check(*modal);
            checked = true;
            qobject_cast<QDialog*>(modal)->accept();
        }
    });
    action();
    EXPECT_TRUE(checked) << "no modal window came up";
}

class NamesShownAsText : public MainWindowTest
{
protected:
    NamesShownAsText() { EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0); }
    ~NamesShownAsText() override
    {
        QFile::remove(fifo);
        UserPrompts::Install(&prompts);
    }

    // The names of the table, each with markup that a rich text would read: a tag, an image that
    // names the FIFO (its slashes written as a character reference, as a file name may hold them),
    // a link, and the marks of a character reference.
    QStringList Names() const
    {
        QString image = fifo;
        image.replace('/', "&#47;");
        return {"<b>x</b>.tif", "a<img src=\"" + image + "\">.jpg",
                "x<a href=\"https:&#47;&#47;example.invalid\">y</a>.jpg", "Tom & Jerry.tif", "a&lt;b.tif"};
    }

    // Checks the three places for each name, with Qt's own boxes and log.
    void CheckEveryName()
    {
        UserPrompts qtPrompts;
        UserPrompts::Install(&qtPrompts);
        for (const QString& name : Names()) {
            SCOPED_TRACE(name.toStdString());
            // A slash in a name is a folder on the way.
            QDir().mkpath(QFileInfo(velarix::test::HomeFile(name)).path());
            const QString path = UnloadableFile(name);
            FifoReaderWatch watch(fifo);
            OpenedHere opened;

            emit adapter.FileStarted(name);
            adapter.ReportProgress(0.37);
            QLabel* progress = Label("currentFileLabel");
            progress->grab();
            EXPECT_EQ(ShownText(*progress).toStdString(), ("37% complete processing " + name).toStdString());

            StandaloneHostAdapter batch;
            batch.SetFiles({path});
            WhenModalShown(
                [&](QWidget& modal) {
                    auto* label = modal.findChild<QLabel*>("qt_msgbox_label");
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(ShownText(*label).toStdString(),
                              ("Unable to load '" + path + "': Unsupported image format.").toStdString());
                    ClickAllOver(*label);
                },
                [&] { batch.LoadImageAt(0, true); });

            WhenModalShown(
                [&](QWidget& modal) {
                    auto* log = modal.findChild<QTextEdit*>();
                    ASSERT_NE(log, nullptr);
                    log->grab();
                    EXPECT_EQ(log->toPlainText().toStdString(),
                              ("Unable to load '" + path + "': Unsupported image format.\n").toStdString());
                },
                [&] { batch.ProcessAllImages(nullptr); });

            EXPECT_FALSE(watch.ReaderSeen());
            EXPECT_EQ(opened.addresses.join(' ').toStdString(), "");
            QFile::remove(path);
        }
    }

    const QString fifo = velarix::test::HomeFile("names-fifo");
};

TEST_F(NamesShownAsText, InTheProgressLabelTheLoadBoxAndTheBatchLog)
{
    CheckEveryName();
}

// As root after sudo, a click on a link in a name opens nothing either: no opener starts as root.
TEST_F(NamesShownAsText, AsRootAfterSudoAClickOnANameOpensNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo";
    const velarix::test::ScopedVariable mark("SUDO_UID", "65534");
    DesktopOpener::SetUserOpener(OpenAsUserWhoElevated);
    CheckEveryName();
    DesktopOpener::SetUserOpener(nullptr);
}

} // namespace

#include "NamesShownAsTextTest.moc"
