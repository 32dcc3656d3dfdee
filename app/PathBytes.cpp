#include "app/PathBytes.h"

#include <QCoreApplication>
#include <QHostInfo>

#include <algorithm>

namespace {

// The length of the UTF-8 character that starts at the byte at, or 0 where none does (a stray
// byte, a sequence cut short, a character written too long, a surrogate or one beyond U+10FFFF).
qsizetype CharacterLength(const QByteArray& bytes, qsizetype at)
{
    const auto lead = uchar(bytes[at]);
    const qsizetype length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
    if (length == 0 || at + length > bytes.size())
        return 0;
    const QByteArray character = bytes.sliced(at, length);
    return PathFromBytes(character) ? length : 0;
}

// True for an address's host that names this machine: none, "localhost" or this host's name.
bool IsThisHost(const QByteArray& host)
{
    return host.isEmpty() || host == "localhost" || host == QHostInfo::localHostName().toUtf8();
}

} // namespace

std::optional<QString> PathFromBytes(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

QString EscapedBytes(const QByteArray& bytes)
{
    QString escaped;
    for (qsizetype at = 0; at < bytes.size();) {
        if (const qsizetype length = CharacterLength(bytes, at)) {
            escaped += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            escaped += QStringLiteral("\\x") + QString::number(uchar(bytes[at]), 16).toUpper().rightJustified(2, u'0');
            ++at;
        }
    }
    return escaped;
}

QList<QByteArray> LocalPathsOfUriList(const QByteArray& list)
{
    QList<QByteArray> paths;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("file:"))
            continue;
        QByteArray rest = line.sliced(5);
        if (rest.startsWith("//")) {
            const qsizetype pathStart = rest.indexOf('/', 2);
            if (pathStart < 0 || !IsThisHost(rest.sliced(2, pathStart - 2)))
                continue;
            rest = rest.sliced(pathStart);
        }
        // A query or a fragment is no part of the path.
        qsizetype end = rest.size();
        for (const char mark : {'?', '#'}) {
            if (const qsizetype at = rest.indexOf(mark); at >= 0)
                end = std::min(end, at);
        }
        const QByteArray path = QByteArray::fromPercentEncoding(rest.left(end));
        if (path.startsWith('/'))
            paths.append(path);
    }
    return paths;
}

QString NotUtf8Line(const QByteArray& path)
{
    return QCoreApplication::translate("QObject",
                                       "'%1' is left out: its name is not UTF-8, and the program opens only files "
                                       "whose names are. Rename it, then add it again.")
        .arg(EscapedBytes(path));
}
