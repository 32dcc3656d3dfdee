#pragma once

#include <QString>
#include <QWidget>

// The message notifier of the settings library: hidden until the maker has new messages.
class MessageNotifierBase : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Starts a message check when one is due.
    virtual void CheckForMessages() = 0;
    // The address of the messages page.
    virtual QString MessagesPageUrl() const = 0;

public slots:
    // Opens the messages page (the link is not used), records the view and hides the notifier.
    virtual void OpenNewsloftWebPage(QString link) = 0;
};
