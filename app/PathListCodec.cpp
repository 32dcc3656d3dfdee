/*
 * Writes a path list with QDataStream and reads it back with a hand-written big-endian reader that
 * checks bounds on every step, so no count or length taken from the bytes can trigger an
 * allocation or read past the end. Decoding reads a count, then for each entry a length and that
 * many UTF-16 bytes, and keeps only entries that pass IsHandedOverPath.
 */
#include "app/PathListCodec.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

QByteArray EncodePathList(const QStringList& paths)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << paths;
    return bytes;
}

namespace {

class BigEndianReader
{
public:
    BigEndianReader(const char* data, qsizetype size)
        : data(data)
        , size(size)
    {
    }

    bool ReadUInt32(quint32& value)
    {
        if (size - position < 4)
            return false;
        value = qFromBigEndian<quint32>(data + position);
        position += 4;
        return true;
    }

    bool ReadUtf16(quint32 byteLength, QString& text)
    {
        // An odd length cannot hold whole UTF-16 units. A length beyond the remaining bytes is
        // refused before the resize: with 10 bytes left, a claimed length of 1000 fails here
        // rather than growing the string.
        if (byteLength % 2 != 0 || static_cast<qsizetype>(byteLength) > size - position)
            return false;
        text.resize(static_cast<qsizetype>(byteLength / 2));
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromBigEndian<quint16>(data + position + 2 * i));
        position += byteLength;
        return true;
    }

private:
    const char* data;
    qsizetype size;
    qsizetype position = 0;
};

bool IsHandedOverPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0));
}

} // namespace

QStringList DecodePathList(const char* data, qsizetype size)
{
    BigEndianReader reader(data, size);
    QStringList paths;
    quint32 count = 0;
    if (!reader.ReadUInt32(count))
        return paths;
    // The count comes from the data, but the first failed read ends the loop, so a huge count only
    // costs reads up to the end of the bytes.
    for (quint32 i = 0; i < count; ++i) {
        quint32 byteLength = 0;
        if (!reader.ReadUInt32(byteLength))
            break;
        QString path;
        // A length of 0xFFFFFFFF marks a null string with no units after it. The resulting null
        // path does not start with '/' and is dropped below.
        if (byteLength != 0xFFFFFFFFu && !reader.ReadUtf16(byteLength, path))
            break;
        if (IsHandedOverPath(path))
            paths.append(path);
    }
    return paths;
}
