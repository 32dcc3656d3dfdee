/*
 * Makes and reads back the names of records copies, so that a later sweep can tell from a name
 * alone which process made the copy.
 */
#include "system/RecordsCopyName.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <limits>
#include <unistd.h>

QString RecordsCopyName::OfThisProcess(qint64 number)
{
    // The random part is eight lower-case hex digits padded with zeros, so 0x1a gives 0000001a,
    // the form ProcessOf accepts.
    return QStringLiteral(".velarix-records-%1-%2-%3.conf")
        .arg(::getpid())
        .arg(number)
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

std::optional<pid_t> RecordsCopyName::ProcessOf(const QString& name)
{
    static const QRegularExpression form(
        QStringLiteral("^\\.velarix-records-([1-9][0-9]{0,9})-(0|[1-9][0-9]{0,18})-[0-9a-f]{8}\\.conf(\\.lock)?$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const qlonglong pid = match.captured(1).toLongLong();
    // Ten digits can exceed pid_t, as 9999999999 does; such a name gives none rather than a
    // wrapped id.
    if (pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(pid);
}
