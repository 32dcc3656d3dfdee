/*
 * Builds zip archives in memory for tests and finds header offsets within them. MakeZipArchive
 * writes each entry through minizip into a uniquely named file under the test home, reads the
 * bytes back and deletes the file. The offset helpers scan those bytes for a header signature
 * followed, at its fixed header size, by the entry name.
 */
#include "ZipTestArchive.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QUuid>

#include <zip.h>

QByteArray MakeZipArchive(const QList<ZipTestEntry>& entries)
{
    const QString path = velarix::test::HomeFile(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".zip");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const ZipTestEntry& entry : entries) {
        zip_fileinfo info {};
        // The DOS date fills the high 16 bits and the time the low 16: the defaults, date 33 and
        // time 0, give 2162688.
        info.dosDate = static_cast<uLong>(entry.dosDate) << 16 | entry.dosTime;
        info.external_fa = entry.external;
        QByteArray extra = entry.extraBefore;
        if (entry.unixTime) {
            // Block id UT, data size 13 (one flag byte plus three 4-byte times), flags 7.
            extra = QByteArray("UT\x0d\x00\x07", 5);
            // The same time is appended three times, each in little-endian byte order.
            for (int i = 0; i < 3; ++i)
                for (int shift = 0; shift < 32; shift += 8)
                    extra.append(static_cast<char>(static_cast<quint32>(*entry.unixTime) >> shift));
        }
        // Version made by puts host in the high byte and 20 in the low one: host 3 gives 788.
        zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, extra.constData(), extra.size(), nullptr, 0,
                                nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, entry.password, 0,
                                static_cast<uLong>(entry.host) << 8 | 20, 0, 0);
        zipWriteInFileInZip(zip, entry.data.constData(), entry.data.size());
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.remove();
    return bytes;
}

namespace {

qsizetype HeaderOffset(const QByteArray& archive, const QByteArray& signature, int nameOffset, const QByteArray& name)
{
    // Every occurrence is tried, since signature bytes can also appear inside compressed data.
    for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 1)) {
        if (archive.mid(at + nameOffset, name.size()) == name)
            return at;
    }
    return -1;
}

} // namespace

qsizetype LocalHeaderOffset(const QByteArray& archive, const QByteArray& name)
{
    return HeaderOffset(archive, QByteArray("PK\x03\x04", 4), 30, name);
}

qsizetype CentralHeaderOffset(const QByteArray& archive, const QByteArray& name)
{
    return HeaderOffset(archive, QByteArray("PK\x01\x02", 4), 46, name);
}
