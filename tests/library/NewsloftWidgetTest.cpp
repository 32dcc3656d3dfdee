/*
 * Tests the Newsloft notifier against a LocalHttpServer whose address goes into
 * VELARIX_MESSAGING_HOST. The tests cover the date sent, the interval for each check frequency,
 * the prompt before connecting, how each answer changes the stored count and check time,
 * destruction during a request, and opening the messages page. Each test seeds Newsloft settings,
 * then Make builds the widget on a fixed clock. Stored values are read after widget.reset(), since
 * the widget writes them when it ends.
 */
#include "library/NewsloftWidget.h"
#include "tests/library/LibraryFixture.h"
#include "tests/library/LocalHttpServer.h"
#include "tests/support/Waiting.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <ctime>

namespace {

constexpr qint64 Day = 86400;
// %1 takes the date; the 34 after it is the same number Make passes to the widget.
const QString CheckPath = "/quillmarkmessaging/CheckMessages.aspx?version=1.0&date=%1&34=0.0.0";

QDateTime LocalEpoch()
{
    // This is the value read back when a time was never stored or was reset, as the Answers and
    // destruction tests show. Its seconds since the epoch depend on TZ.
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

void SetTimeZone(const char* zone)
{
    ::setenv("TZ", zone, 1);
    ::tzset();
}

// Records the addresses that the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    void Open(const QUrl& url) { opened.append(url.toString()); }

public:
    QStringList opened;
};

class NewsloftTest : public FilterRunTest
{
protected:
    // Each fixture's server has its own port, so the host is set before any widget is made.
    NewsloftTest() { qputenv("VELARIX_MESSAGING_HOST", server.Address().toLatin1()); }

    ~NewsloftTest() override
    {
        // Destroyed first, while the server and zone are still the test's, because destruction
        // writes the stored times.
        widget.reset();
        qputenv("VELARIX_MESSAGING_HOST", "127.0.0.1:9");
        ::unsetenv("TZ");
        ::tzset();
    }

    static void Store(const QString& key, const QVariant& value) { QSettings().setValue("Newsloft/" + key, value); }
    static QVariant Stored(const QString& key) { return QSettings().value("Newsloft/" + key); }

    // A widget on the test's clock.
    void Make()
    {
        widget = std::make_unique<NewsloftWidget>(34);
        // Captures this, so a later change to now is seen by the widget.
        widget->SetClock([this] { return now; });
    }

    bool RequestPending() const { return widget->findChild<QNetworkReply*>() != nullptr; }

    // Checks and waits until the widget has handled the answer.
    void CheckAndWaitForAnswer()
    {
        // The spy exists before the check starts, so a fast finish is not missed.
        QSignalSpy finished(widget->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        widget->CheckForMessages();
        ASSERT_TRUE(finished.wait(velarix::test::WaitLimitMilliseconds));
    }

    bool Shown() const { return !widget->isHidden(); }

    LocalHttpServer server;
    std::unique_ptr<NewsloftWidget> widget;
    QDateTime now {QDate(2024, 3, 14), QTime(15, 9, 26, 535), Qt::LocalTime};
};

TEST_F(NewsloftTest, RequestCarriesTheViewTimeOf1970InTheLocalZone)
{
    struct Case
    {
        const char* zone;
        const char* date;
    };
    // POSIX TZ signs are reversed, so UTC-3 is three hours ahead. There, local midnight of 1970 is
    // -10800 seconds and is sent as 4294967295, while UTC+5 gives 18000.
    for (const Case& c : {Case {"UTC-3", "4294967295"}, Case {"UTC", "0"}, Case {"UTC+5", "18000"}}) {
        SetTimeZone(c.zone);
        // An empty store leaves no view time, so the date is the local epoch.
        QSettings().clear();
        Make();
        CheckAndWaitForAnswer();
        ASSERT_FALSE(server.requestLines.isEmpty());
        EXPECT_EQ(server.requestLines.last(), "GET " + CheckPath.arg(c.date) + " HTTP/1.1") << c.zone;
        widget.reset();
    }
}

TEST_F(NewsloftTest, DateIsTheViewTimeNotTheCheckTime)
{
    Store("Last Message View Time", QDateTime::fromSecsSinceEpoch(1000000000));
    Store("Last Message Check Time", QDateTime::fromSecsSinceEpoch(1100000000));
    Make();
    CheckAndWaitForAnswer();
    EXPECT_EQ(server.requestLines, QStringList {"GET " + CheckPath.arg("1000000000") + " HTTP/1.1"});
}

TEST_F(NewsloftTest, IntervalByFrequency)
{
    struct Case
    {
        int frequency;
        qint64 interval;
    };
    // Frequencies 0 to 3 give a day, a week, 30 days and 180 days; an unknown 9 falls back to a
    // day.
    for (const Case& c : {Case {0, Day}, Case {1, 7 * Day}, Case {2, 30 * Day}, Case {3, 180 * Day}, Case {9, Day}}) {
        Store("Message Check Frequency", c.frequency);
        // Whole seconds elapsed: the interval plus one is due, the interval itself not yet.
        Store("Last Message Check Time", now.addSecs(-(c.interval + 1)));
        Make();
        widget->CheckForMessages();
        EXPECT_TRUE(RequestPending()) << c.frequency;
        widget.reset();
        // Exactly one interval ago is not yet due.
        Store("Last Message Check Time", now.addSecs(-c.interval));
        Make();
        widget->CheckForMessages();
        EXPECT_FALSE(RequestPending()) << c.frequency;
        widget.reset();
    }
}

TEST_F(NewsloftTest, NeverSendsNothingButShowsUnviewedMessages)
{
    // Frequency 4 never sends, yet the two unviewed messages still show the notifier and no prompt
    // appears.
    Store("Message Check Frequency", 4);
    Store("Last Message View Time", now.addDays(-10));
    Store("Last Message Check Time", now.addDays(-5));
    Store("Last New Message Count", 2);
    Make();
    widget->CheckForMessages();
    EXPECT_FALSE(RequestPending());
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(NewsloftTest, FutureTimesAreResetAndTheCheckIsDue)
{
    // Times after now are reset, so the check is due and the date sent is the local epoch.
    Store("Last Message View Time", now.addDays(3));
    Store("Last Message Check Time", now.addDays(2));
    Make();
    CheckAndWaitForAnswer();
    EXPECT_EQ(server.requestLines.size(), 1);
    EXPECT_TRUE(server.requestLines[0].contains(
        "date=" +
        QString::number(LocalEpoch().toSecsSinceEpoch() < 0 ? 4294967295LL : LocalEpoch().toSecsSinceEpoch()) + "&"));
}

TEST_F(NewsloftTest, PromptDeclinedPostponesTheCheck)
{
    Store("Prompt Before Connecting", true);
    prompts.answer = QMessageBox::No;
    Make();
    widget->CheckForMessages();
    EXPECT_FALSE(RequestPending());
    EXPECT_FALSE(Shown());
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].caption, "Velarix 3");
    EXPECT_EQ(prompts.boxes[0].text,
              "Would you like to check for new Newsloft messages from Quillmark?  You can turn off this warning and "
              "change other Newsloft settings by accessing the preferences dialog.");
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(prompts.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(prompts.boxes[0].defaultButton, QMessageBox::No);
    widget.reset();
    // Declining still stores now as the check time, so the next check waits a full interval.
    EXPECT_EQ(Stored("Last Message Check Time").toDateTime(), now);

    prompts.answer = QMessageBox::Yes;
    Store("Last Message Check Time", LocalEpoch());
    Make();
    widget->CheckForMessages();
    EXPECT_TRUE(RequestPending());
}

TEST_F(NewsloftTest, Answers)
{
    struct Case
    {
        const char* name;
        QByteArray status;
        QByteArray body;
        QByteArray headers;
        int count;   // stored afterwards
        bool update; // check time moved to now
        bool shown;
    };
    // A count inside the tags is trimmed, so " 3 " stores 3 and shows. A word stores 0 without
    // showing. Missing tags, error and redirect statuses, and a NUL inside the tags all leave the
    // count at 7 and the check time unset. A NUL after the closing tag is ignored.
    const Case cases[] = {
        {"count 3", "HTTP/1.1 200 OK", "<html><MessageCount> 3 </MessageCount></html>", "", 3, true, true},
        {"a word", "HTTP/1.1 200 OK", "<MessageCount>many</MessageCount>", "", 0, true, false},
        {"no tags", "HTTP/1.1 200 OK", "3", "", 7, false, false},
        {"error", "HTTP/1.1 500 Internal Server Error", "<MessageCount>4</MessageCount>", "", 7, false, false},
        {"redirect", "HTTP/1.1 302 Found", "", "Location: /quillmarkmessaging/Moved.aspx\r\n", 7, false, false},
        {"zero byte", "HTTP/1.1 200 OK", QByteArray("<MessageCount>5\0</MessageCount>", 32), "", 7, false, false},
        {"zero after", "HTTP/1.1 200 OK", QByteArray("<MessageCount>2</MessageCount>\0<", 32), "", 2, true, true},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        // Seeding 7 makes an untouched count visible.
        Store("Last New Message Count", 7);
        server.requestLines.clear();
        server.Answer(c.status, c.body, c.headers);
        Make();
        CheckAndWaitForAnswer();
        EXPECT_EQ(Shown(), c.shown) << c.name;
        // Nothing is stored before the widget ends.
        EXPECT_FALSE(QSettings().contains("Newsloft/Last Message Check Time")) << c.name;
        widget.reset();
        // The redirect is not followed, so the server sees one request.
        EXPECT_EQ(server.requestLines.size(), 1) << c.name;
        EXPECT_EQ(Stored("Last New Message Count").toInt(), c.count) << c.name;
        const QDateTime checked = Stored("Last Message Check Time").toDateTime();
        // The store was cleared, so an unwritten check time reads as the local epoch.
        EXPECT_EQ(checked, c.update ? now : LocalEpoch()) << c.name;
    }
}

TEST_F(NewsloftTest, DestroyedWhileTheServerNeverAnswers)
{
    server.StaySilent();
    Make();
    widget->CheckForMessages();
    // Waits until the request has reached the server, so it is in flight when the widget is
    // destroyed.
    ASSERT_TRUE(velarix::test::WaitUntil([this] { return !server.requestLines.isEmpty(); }));
    widget.reset();
    // What the aborted request left queued runs without the widget.
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored("Last Message Check Time").toDateTime(), LocalEpoch());
    EXPECT_EQ(Stored("Last New Message Count").toInt(), 0);
}

TEST_F(NewsloftTest, OpeningTheMessagesPageHidesTheNotifier)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("http", &recorder, "Open");
    Store("Message Check Frequency", 4);
    Store("Last Message View Time", QDateTime::fromSecsSinceEpoch(1000000000));
    Store("Last Message Check Time", now.addDays(-1));
    Store("Last New Message Count", 1);
    Make();
    widget->CheckForMessages();
    ASSERT_TRUE(Shown());
    const QString page =
        "http://" + server.Address() + "/quillmarkmessaging/ShowMessages.aspx?version=1.0&date=1000000000&34=0.0.0";
    EXPECT_EQ(widget->MessagesPageUrl(), page);

    // The second label carries the link; the link text passed here is not used for the address.
    emit widget->findChildren<QLabel*>().at(1)->linkActivated("ignored");
    QDesktopServices::unsetUrlHandler("http");
    EXPECT_EQ(recorder.opened, QStringList {page});
    EXPECT_FALSE(Shown());
    widget.reset();
    // Opening the page records now as the view time, written when the widget ends.
    EXPECT_EQ(Stored("Last Message View Time").toDateTime(), now);

    // At the next dialog the notifier stays hidden.
    Make();
    widget->CheckForMessages();
    EXPECT_FALSE(Shown());
}

} // namespace

#include "NewsloftWidgetTest.moc"
