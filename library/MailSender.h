#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Hands a file to the default mail program as the attachment of a new message: through
// "xdg-email --attach", else through a mailto address. Both run as this process, root included
// (its file would be closed to the user who elevated). Failures are shown over the owner.
class MailSender : public QObject
{
    Q_OBJECT

public:
    explicit MailSender(QWidget* owner);

    // Starts the mail program for the file and returns; the result is reported later.
    void Send(const QString& filePath);

signals:
    // The mail program has been started and has ended, or could not be started.
    void Finished();

private:
    void ReportFailure(const QString& text);

    QWidget* owner;
};
