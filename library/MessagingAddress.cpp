/*
 * pathAndQuery is appended to the host unchanged, so it should start with "/".
 */
#include "library/MessagingAddress.h"

QUrl MessagingAddress(const QString& pathAndQuery)
{
    QString host = qEnvironmentVariable("VELARIX_MESSAGING_HOST");
    if (host.isEmpty())
        host = QStringLiteral(VELARIX_MESSAGING_HOST);
    return QUrl(QStringLiteral("http://") + host + pathAndQuery);
}
