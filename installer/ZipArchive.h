#pragma once

#include "installer/ZipEntry.h"
#include "installer/ZipMemorySource.h"

#include <QString>

#include <memory>
#include <vector>

#include <unzip.h>

// Result codes of the ZIP reader (ZipResultText gives their texts).
constexpr int ZipOk = 0;
constexpr int ZipCantCreateFile = 0x200;
constexpr int ZipWriteFailed = 0x400;
constexpr int ZipCorrupt = 0x700;
constexpr int ZipReadFailed = 0x800;
constexpr int ZipPasswordRequired = 0x1000;
constexpr int ZipBadArguments = 0x10000;
constexpr int ZipPreviousError = 0x40000;
constexpr int ZipInflateFailed = 0x5000000;

// An archive held in memory, opened by OpenZipFromMemory: minizip's state over the bytes (which
// stay the caller's), the base folder for extraction, the last entry record read and the
// transfer buffer. Released by CloseZipArchive or when destroyed.
struct ZipArchive
{
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    ZipMemorySource source;
    unzFile file = nullptr;
    int entryCount = 0;
    // The entry minizip is positioned on, and whether its data is open for reading.
    int currentIndex = 0;
    bool entryOpen = false;
    // Always ends in a separator.
    QString baseFolder;
    // The one-entry cache, with the host system, external attributes and encryption of its entry.
    int cachedIndex = -1;
    ZipEntry cachedEntry;
    int cachedHost = 0;
    quint32 cachedExternalAttributes = 0;
    bool cachedEncrypted = false;
    std::vector<char> buffer;
};

// Opens the archive in the bytes; none when they hold no readable archive (last result 0x200).
// The base folder starts as the current directory.
std::unique_ptr<ZipArchive> OpenZipFromMemory(const uchar* data, quint64 size);

// Sets the folder entries are extracted under; a separator is appended unless it ends in one.
int SetZipBaseFolder(const QString& folder, ZipArchive* archive);

// Reads the record of the entry at index; index -1 gives the number of entries as the record's
// index. The name comes sanitised: drives, leading separators and everything up to a "..",
// component are dropped.
int GetZipEntry(ZipArchive* archive, int index, ZipEntry* entry);

// Writes the entry at index as name under the base folder, through a temporary file in the
// target's folder renamed over the target only when complete and its CRC right. Refuses with
// 0x200 a name that is absolute or has a ".." component.
int ExtractZipEntry(ZipArchive* archive, int index, const QString& name);

// Releases the archive: 0, or 0x10000 for none.
int CloseZipArchive(std::unique_ptr<ZipArchive> archive);

// The result of the reader's last operation in this process.
int LastZipResult();

// The time of a DOS date and time as 100-nanosecond ticks since 1601, without time-zone change.
quint64 DosDateTimeToFileTime(quint16 dosTime, quint16 dosDate);

// A Unix time as 100-nanosecond ticks since 1601.
quint64 UnixTimeToFileTime(qint64 unixTime);
