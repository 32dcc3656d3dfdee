/*
 * Builds quoted Exec arguments and escaped string values for desktop entry files.
 */
#include "system/DesktopEntryValues.h"

QString QuotedExecArgument(const QString& path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        // "/x/50%$" becomes "\"/x/50%%\$\"".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // "%" is doubled because a single one would start an Exec field code.
        quoted += c == '%' ? QStringLiteral("%%") : QString(c);
    }
    return quoted + '"';
}

QString EscapedValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == '\\')
            escaped += QStringLiteral("\\\\");
        else if (c == '\n')
            escaped += QStringLiteral("\\n");
        else if (c == '\t')
            escaped += QStringLiteral("\\t");
        else if (c == '\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}
