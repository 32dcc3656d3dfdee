/*
 * Decides when to ask the messaging service for a count of new messages, sends the request, takes
 * the count from the answer and shows the notifier. CheckForMessages compares the stored last
 * check time with the interval for the user's frequency. The answer comes later in
 * MessageCheckFinished, which records the check time and the count. Opening the link records a
 * view time, which goes into each request's date parameter, and the notifier stays hidden until a
 * later check finds messages. The three stored values move between QSettings and the members at
 * construction and at destruction.
 */
#include "library/NewsloftWidget.h"

#include "core/parameters/PreferenceKeys.h"
#include "core/parameters/Preferences.h"
#include "filter/ProductIdentity.h"
#include "gui/UserPrompts.h"
#include "library/MessagingAddress.h"
#include "library/TextUpToZeroByte.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QSettings>

#include <optional>

namespace {

const QString LastMessageViewTimeKey = QStringLiteral("Last Message View Time");
const QString LastMessageCheckTimeKey = QStringLiteral("Last Message Check Time");
const QString LastNewMessageCountKey = QStringLiteral("Last New Message Count");
const QString CheckPage = QStringLiteral("/quillmarkmessaging/CheckMessages.aspx");
const QString MessagesPage = QStringLiteral("/quillmarkmessaging/ShowMessages.aspx");
const QString OpeningTag = QStringLiteral("<MessageCount>");
const QString ClosingTag = QStringLiteral("</MessageCount>");
constexpr qint64 SecondsPerDay = 86400;
// Frequency index of "Never", the last entry of the preferences dialog's frequency list.
constexpr int NeverCheck = 4;

// Default for both stored times: midnight of 1970-01-01, local time. It is earlier than any real
// check, so on a first run a check is due.
QDateTime Epoch()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// Seconds between two checks for the stored frequency; 0 for "Never".
qint64 CheckInterval(int frequency)
{
    // Indices follow the preferences list: 0 Daily, 1 Weekly, 2 Monthly, 3 Every 6 months, 4
    // Never. Any other stored value counts as daily.
    switch (frequency) {
    case 1:
        return 7 * SecondsPerDay;
    case 2:
        return 30 * SecondsPerDay;
    case 3:
        return 180 * SecondsPerDay;
    case NeverCheck:
        return 0;
    default:
        return SecondsPerDay;
    }
}

// Seconds since 1970-01-01 00:00 UTC as an unsigned 32-bit number; the largest one before then.
quint32 DateParameter(const QDateTime& time)
{
    const qint64 seconds = time.toSecsSinceEpoch();
    // A time before the epoch gives 4294967295 instead of wrapping. For example, local midnight of
    // the default time in a zone one hour east of UTC is -3600 seconds.
    return seconds < 0 ? 0xFFFFFFFFu : quint32(seconds);
}

// The count between the tags of the answer, none when a tag is missing.
std::optional<int> MessageCount(const QString& answer)
{
    // Only the first of each tag counts. A closing tag before the opening one gives length -1, and
    // mid then takes the rest of the answer. Text that is not a number, or nothing between the
    // tags, gives 0, not none.
    const qsizetype opening = answer.indexOf(OpeningTag);
    const qsizetype closing = answer.indexOf(ClosingTag);
    if (opening < 0 || closing < 0)
        return std::nullopt;
    const qsizetype start = opening + OpeningTag.size();
    const qsizetype length = closing >= start ? closing - start : -1;
    return answer.mid(start, length).trimmed().toInt();
}

} // namespace

NewsloftWidget::NewsloftWidget(int productNumber, QWidget* parent)
    : MessageNotifierBase(parent)
    , network(new QNetworkAccessManager(this))
    , productNumber(productNumber)
{
    // The default QSettings uses the application's organisation and name; the three values live
    // under the Newsloft group.
    QSettings settings;
    settings.beginGroup(NewsloftGroup);
    lastViewTime = settings.value(LastMessageViewTimeKey, Epoch()).toDateTime();
    lastCheckTime = settings.value(LastMessageCheckTimeKey, Epoch()).toDateTime();
    lastNewMessageCount = settings.value(LastNewMessageCountKey, 0).toInt();
    settings.endGroup();
    // Frequency and prompt are read only here, so this notifier does not see a later change to the
    // preferences.
    const Preferences preferences;
    checkFrequency = preferences.MessageCheckFrequency();
    promptBeforeConnecting = preferences.PromptBeforeConnecting();

    // Redirects are not followed: only the answer from the first address is parsed.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Every reply of this manager comes here, and the check is the only request it sends.
    connect(network, &QNetworkAccessManager::finished, this, &NewsloftWidget::MessageCheckFinished);

    // Hidden until a check finds messages that have not been viewed.
    hide();
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    auto* envelope = new QLabel;
    envelope->setPixmap(QPixmap(QStringLiteral(":/icons/envelope_24_normal.png")));
    envelope->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The href goes to OpenNewsloftWebPage, which ignores it and opens the messages page.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(ProductHomePageUrl(), tr("Click here for new messages from Quillmark")));
    link->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(link, &QLabel::linkActivated, this, &NewsloftWidget::OpenNewsloftWebPage);

    // The notifier is a plain widget; its panel frame is drawn by a frame filling it.
    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(envelope);
    row->addWidget(link);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

NewsloftWidget::~NewsloftWidget()
{
    // No answer is taken once destruction has begun.
    disconnect(network, nullptr, this, nullptr);
    // Replies still open are aborted after the disconnect above, so their finished signals no
    // longer reach MessageCheckFinished during destruction.
    for (QNetworkReply* reply : network->findChildren<QNetworkReply*>())
        reply->abort();

    // Written here, at the end of the notifier's life, so that everything this run updated, a view
    // just recorded included, is there for the next notifier.
    QSettings settings;
    settings.beginGroup(NewsloftGroup);
    settings.setValue(LastMessageViewTimeKey, lastViewTime);
    settings.setValue(LastMessageCheckTimeKey, lastCheckTime);
    settings.setValue(LastNewMessageCountKey, lastNewMessageCount);
    settings.endGroup();
}

void NewsloftWidget::CheckForMessages()
{
    const qint64 interval = CheckInterval(checkFrequency);
    const QDateTime now = clock();
    // If the clock was set back before a stored time, that time resets to the epoch. Without this,
    // a check stored in the future would never fall due until the clock passed it.
    if (now < lastCheckTime)
        lastCheckTime = Epoch();
    if (now < lastViewTime)
        lastViewTime = Epoch();

    // The test is strictly longer than the interval: with a weekly frequency a check made 604800
    // seconds ago is not yet due, and one second later it is. A sent request leaves the rest to
    // its answer. If the user declines, the check counts as done now and the old count stays.
    if (interval != 0 && lastCheckTime.secsTo(now) > interval) {
        if (MayConnect()) {
            network->get(QNetworkRequest(AddressWithDate(CheckPage)));
            return;
        }
        lastCheckTime = now;
    }
    // Shows the notifier for a count found by an earlier check that no later view has covered.
    if (lastViewTime < lastCheckTime && lastNewMessageCount > 0)
        show();
}

bool NewsloftWidget::MayConnect()
{
    // No is the default button, so pressing Enter declines.
    if (!promptBeforeConnecting)
        return true;
    const QString question = tr("Would you like to check for new Newsloft messages from Quillmark?  You can turn off "
                                "this warning and change other Newsloft settings by accessing the preferences dialog.");
    return UserPrompts::Current().ShowBox(this, ProductName(), question, QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString NewsloftWidget::MessagesPageUrl() const
{
    return AddressWithDate(MessagesPage).toString();
}

QUrl NewsloftWidget::AddressWithDate(const QString& page) const
{
    // The date is the last view time in seconds. A view at 86400 seconds with product number 7
    // gives ?version=1.0&date=86400&7=0.0.0.
    return MessagingAddress(
        page + QStringLiteral("?version=1.0&date=%1&%2=0.0.0").arg(DateParameter(lastViewTime)).arg(productNumber));
}

void NewsloftWidget::OpenNewsloftWebPage(QString)
{
    // The address is built before lastViewTime moves, so it carries the previous view time.
    UserPrompts::Current().OpenWebAddress(AddressWithDate(MessagesPage));
    lastViewTime = clock();
    hide();
}

void NewsloftWidget::MessageCheckFinished(QNetworkReply* reply)
{
    // A failed request, or an answer without both tags, changes nothing: lastCheckTime stays old
    // and the next CheckForMessages asks again.
    if (reply->error() == QNetworkReply::NoError) {
        if (const std::optional<int> count = MessageCount(TextUpToZeroByte(reply->readAll()))) {
            // The check time is taken when the answer arrives, not when the request was sent.
            lastCheckTime = clock();
            lastNewMessageCount = *count;
            // A count of 0 does not hide a notifier that is already shown.
            if (lastNewMessageCount > 0)
                show();
        }
    }
    // deleteLater, because the reply is still in the middle of emitting finished.
    reply->deleteLater();
}
