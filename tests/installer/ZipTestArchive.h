#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One entry of an archive made by a test.
struct ZipTestEntry
{
    ZipTestEntry(QByteArray name, QByteArray data, int host = 3, quint32 external = 0100644u << 16, quint16 dosTime = 0,
                 quint16 dosDate = 33, std::optional<qint32> unixTime = {})
        : name(std::move(name))
        , data(std::move(data))
        , host(host)
        , external(external)
        , dosTime(dosTime)
        , dosDate(dosDate)
        , unixTime(unixTime)
    {
    }

    QByteArray name;
    QByteArray data;
    // High byte of version made by, and the external attributes.
    int host = 3;
    quint32 external = 0100644u << 16;
    // DOS time and date; with a Unix time a "UT" block with flags 7 follows in the local header.
    quint16 dosTime = 0;
    quint16 dosDate = 33; // 1980-01-01
    std::optional<qint32> unixTime;
    // Blocks put before the "UT" block in the local extra field.
    QByteArray extraBefore;
    const char* password = nullptr;
};

// A deflate archive of the entries, made with minizip's zip API.
QByteArray MakeZipArchive(const QList<ZipTestEntry>& entries);

// The offset of the first local header's or central header's signature for the entry name.
qsizetype LocalHeaderOffset(const QByteArray& archive, const QByteArray& name);
qsizetype CentralHeaderOffset(const QByteArray& archive, const QByteArray& name);
