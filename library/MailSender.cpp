/*
 * Starts xdg-email with the file's absolute path as an attachment when the program is on the
 * search path. Otherwise it opens a mailto address that carries the path as an attach item. The
 * process is a child of the sender and is deleted after it ends or fails to start. Finished is
 * emitted after any failure has been shown over the owner.
 */
#include "library/MailSender.h"

#include "filter/ProductIdentity.h"
#include "gui/UserPrompts.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

namespace {

const QString MailProgram = QStringLiteral("xdg-email");

} // namespace

MailSender::MailSender(QWidget* owner)
    : QObject(owner)
    , owner(owner)
{
}

void MailSender::Send(const QString& filePath)
{
    // The path is made absolute before it leaves this process, in the arguments or in the address.
    const QString absolutePath = QFileInfo(filePath).absoluteFilePath();
    // An empty result means xdg-email is not on the search path, which selects the mailto route.
    const QString program = QStandardPaths::findExecutable(MailProgram);
    if (program.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("attach"), absolutePath);
        QUrl address(QStringLiteral("mailto:"));
        address.setQuery(query);
        // Like xdg-email, the mail program is started as this process: after an elevated start the
        // attachment is root's file, which the user who elevated could not read.
        if (!QDesktopServices::openUrl(address))
            ReportFailure(
                tr("Unable to send mail.  The system was not able to load a required library. (%1)").arg(MailProgram));
        // On this route Finished is emitted before Send returns, whether or not the address
        // opened.
        emit Finished();
        return;
    }
    auto* process = new QProcess(this);
    // A crash and a non-zero exit code both count as failures; the exit code is put in the
    // message.
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || exitCode != 0)
            ReportFailure(tr("There was an error while attempting to send mail using the default mail program. "
                             "(%1 error %2)")
                              .arg(MailProgram)
                              .arg(exitCode));
        emit Finished();
    });
    // Only a failure to start is handled here, because then finished never comes. Other errors,
    // such as a crash, still end in finished.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        ReportFailure(
            tr("Unable to send mail.  The system was not able to load a required library. (%1)").arg(MailProgram));
        emit Finished();
    });
    // The arguments go as a list, so a path with spaces reaches xdg-email as one argument.
    process->start(program, {QStringLiteral("--attach"), absolutePath});
}

void MailSender::ReportFailure(const QString& text)
{
    UserPrompts::Current().Critical(owner, ProductName(), text);
}
