#pragma once

#include <QString>
#include <QtGlobal>

// File attribute bits of a ZipEntry.
constexpr quint32 ZipAttributeReadOnly = 0x01;
constexpr quint32 ZipAttributeHidden = 0x02;
constexpr quint32 ZipAttributeSystem = 0x04;
constexpr quint32 ZipAttributeDirectory = 0x10;
constexpr quint32 ZipAttributeArchive = 0x20;

// The record of one archive entry. Times are UTC in 100-nanosecond ticks since 1601.
struct ZipEntry
{
    // The entry's position in the central directory; for the index -1 request the number of entries.
    int index = 0;
    // The sanitised entry name, folders separated by "/" or "\".
    QString name;
    quint32 attributes = 0;
    quint64 accessTime = 0;
    quint64 creationTime = 0;
    quint64 modificationTime = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
};
