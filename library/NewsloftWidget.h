#pragma once

#include "dialog/MessageNotifierBase.h"

#include <QDateTime>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The filter dialog's message notifier: an envelope and a link to the messages page, hidden unless
// the messaging service reported messages that the user has not viewed. It asks the service at
// most as often as the user's preference allows, and first asks the user when told so. Its last
// view and check times and the last count are read when built and written when destroyed.
class NewsloftWidget : public MessageNotifierBase
{
    Q_OBJECT

public:
    // The local date and time now.
    using Clock = std::function<QDateTime()>;

    // productNumber identifies the product to the messaging service.
    explicit NewsloftWidget(int productNumber, QWidget* parent = nullptr);
    ~NewsloftWidget() override;

    // Replaces the system clock that the check, the view and the answer read; tests set their own.
    void SetClock(Clock clock) { this->clock = std::move(clock); }

    // Sends the check request when one is due (and the user agrees, when asked); shows the
    // notifier for messages found earlier and not viewed since.
    void CheckForMessages() override;
    // The messages page for the current last view time.
    QString MessagesPageUrl() const override;

public slots:
    // Opens the messages page (link is not used), records the view and hides the notifier.
    void OpenNewsloftWebPage(QString link) override;
    // Takes the message count from the service's answer.
    void MessageCheckFinished(QNetworkReply* reply);

private:
    QUrl AddressWithDate(const QString& page) const;
    // Whether the user agrees to connect; true without asking when the preference says so.
    bool MayConnect();

    QNetworkAccessManager* network;
    Clock clock = [] { return QDateTime::currentDateTime(); };
    QDateTime lastViewTime;
    QDateTime lastCheckTime;
    int lastNewMessageCount = 0;
    int checkFrequency = 1;
    bool promptBeforeConnecting = false;
    int productNumber;
};
