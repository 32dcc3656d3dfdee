/*
 * Reads the entries of a ZIP archive held in memory through minizip and writes them out as files
 * and folders under a base folder. OpenZipFromMemory builds a ZipArchive over the bytes;
 * GetZipEntry and ExtractZipEntry then move minizip to an entry and read its record into a
 * one-entry cache, which extraction also uses for permissions, times and the encryption flag. Each
 * public call stores its result in one process-wide value that LastZipResult returns. An entry's
 * data can be left open after a failed copy, so every call that moves or reads closes it first,
 * and so does the destructor.
 */
#include "installer/ZipArchive.h"

#include "system/Folders.h"
#include "system/ReplacementFile.h"
#include "system/SystemModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Size of the buffer CopyEntryData inflates into; it is allocated on the first extraction and
// reused after that.
constexpr int TransferBufferSize = 16 * 1024;
// A tick is 100 nanoseconds, so ten million make a second.
constexpr quint64 TicksPerSecond = 10'000'000;
// Added to turn Unix seconds into seconds since 1601, and subtracted to turn them back.
constexpr qint64 SecondsFrom1601To1970 = 11644473600;

// Shared by every archive in the process; only the public functions store into it.
int lastResult = ZipOk;

// Records the result for LastZipResult and passes it through, so a public function can end with
// return Store(x).
int Store(int result)
{
    lastResult = result;
    return result;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian); any month is normalised.
qint64 DaysFromCivil(qint64 year, qint64 month, qint64 day)
{
    // Folding whole years out of the month first lets a month outside 1..12 move the year: 13
    // gives January of the next year, and 0 stays 0 here (since (0 - 1) / 12 truncates to 0) and
    // is then raised to December of the year before.
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (month < 1) {
        month += 12;
        --year;
    }
    // Counts years from March so that a leap day ends the year. Trace of 1970-01-01: year becomes
    // 1969, era 4, yearOfEra 369, dayOfYear (153 * 10 + 2) / 5 = 306, dayOfEra 135080; 4 * 146097
    // + 135080 - 719468 = 0.
    year -= month <= 2;
    // Rounds the era down for negative years, where C++ division would round toward zero.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Local ticks since 1601 to UTC by the system time zone as it was at that time.
quint64 LocalFileTimeToUtc(quint64 localTime)
{
    // Reads the local ticks as if they were UTC, so gmtime_r gives the local wall-clock fields;
    // mktime then reads those fields in the system zone and returns UTC seconds. In a zone two
    // hours ahead, a local 12:00 comes back as 10:00 UTC.
    const time_t localSeconds = static_cast<time_t>(localTime / TicksPerSecond) - SecondsFrom1601To1970;
    tm fields {};
    if (!gmtime_r(&localSeconds, &fields))
        return localTime;
    // Lets mktime decide whether daylight saving applied on that date.
    fields.tm_isdst = -1;
    const time_t utcSeconds = mktime(&fields);
    // On either failure the time is returned unconverted.
    if (utcSeconds == static_cast<time_t>(-1))
        return localTime;
    // The fraction below a whole second is carried over unchanged.
    return UnixTimeToFileTime(utcSeconds) + localTime % TicksPerSecond;
}

// Drops drives, leading separators and everything up to a "..", component until none applies.
QString SanitiseName(QString name)
{
    // Only a ".." between two separators, of either kind, matches; a leading "../" has no
    // separator before it and is left in the name.
    static const QString parentPatterns[] = {QStringLiteral("\\..\\"), QStringLiteral("\\../"), QStringLiteral("/../"),
                                             QStringLiteral("/..\\")};
    // One rule is applied per pass and the loop starts again, since removing one part can expose
    // another. Trace of "C:\a\..\b": the drive goes ("\a\..\b"), then the leading separator
    // ("a\..\b"), then everything up to the end of "\..\" at position 1, leaving "b".
    for (;;) {
        if (name.size() >= 2 && name.at(1) == u':') {
            name.remove(0, 2);
            continue;
        }
        if (name.startsWith(u'\\') || name.startsWith(u'/')) {
            name.remove(0, 1);
            continue;
        }
        bool dropped = false;
        for (const QString& pattern : parentPatterns) {
            const qsizetype at = name.indexOf(pattern);
            if (at >= 0) {
                name.remove(0, at + pattern.size());
                dropped = true;
                break;
            }
        }
        if (!dropped)
            return name;
    }
}

// host is the high byte of the entry's "version made by". For the four values tested, the external
// attributes are kept as they stand, masked to the five ZipAttribute bits; for any other host they
// are built from the bits below, with the archive bit always set.
quint32 AttributesFor(int host, quint32 external)
{
    if (host == 0 || host == 7 || host == 11 || host == 14)
        return external & (ZipAttributeReadOnly | ZipAttributeHidden | ZipAttributeSystem | ZipAttributeDirectory |
                           ZipAttributeArchive);
    quint32 attributes = ZipAttributeArchive;
    // For these hosts, bit 0x40000000 marks a folder, and an entry without bit 0x00800000 is taken
    // as read-only.
    if (external & 0x40000000)
        attributes |= ZipAttributeDirectory;
    if (!(external & 0x00800000))
        attributes |= ZipAttributeReadOnly;
    return attributes;
}

// Builds a value from count bytes starting at at, least significant first: bytes 0x34, 0x12 give
// 0x1234. Each caller here keeps at + count within bytes.
quint32 ReadLittleEndian(const std::vector<uchar>& bytes, size_t at, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + i];
    return value;
}

// Takes the times of the first "UT" block of a local extra field.
void ApplyExtendedTimestamp(const std::vector<uchar>& field, ZipEntry* entry)
{
    // The extra field is a run of blocks, each a two-byte id, a two-byte little-endian data size
    // and then the data; blocks with another id are skipped by their size.
    size_t position = 0;
    while (position + 4 < field.size()) {
        const size_t blockSize = ReadLittleEndian(field, position + 2, 2);
        if (field[position] != 'U' || field[position + 1] != 'T') {
            position += blockSize + 4;
            continue;
        }
        // An empty "UT" block leaves the DOS times that ReadEntry set.
        if (blockSize == 0)
            return;
        // Reads stop at the block's end as well as the field's, so a short block cannot take bytes
        // from the next one.
        const size_t end = std::min(field.size(), position + 4 + blockSize);
        // Flag bits 0, 1 and 2 say whether a modification, access and creation time follow, in
        // that order, each as four bytes of signed Unix seconds. If a time runs past the end,
        // reading stops and the times already read are kept.
        const quint8 flags = field[position + 4];
        size_t at = position + 5;
        quint64* times[] = {&entry->modificationTime, &entry->accessTime, &entry->creationTime};
        for (int bit = 0; bit < 3; ++bit) {
            if (!(flags & 1 << bit))
                continue;
            if (at + 4 > end)
                return;
            *times[bit] = UnixTimeToFileTime(static_cast<qint32>(ReadLittleEndian(field, at, 4)));
            at += 4;
        }
        return;
    }
}

// Does nothing when no entry data is open, so callers call it without checking.
void CloseOpenEntry(ZipArchive* archive)
{
    if (archive->entryOpen) {
        unzCloseCurrentFile(archive->file);
        archive->entryOpen = false;
    }
}

// minizip's cursor only moves forward, so a lower index starts again from the first entry.
// currentIndex follows the cursor and stays at the last entry reached when a step fails.
int PositionOn(ZipArchive* archive, int index)
{
    if (index < archive->currentIndex) {
        if (unzGoToFirstFile(archive->file) != UNZ_OK)
            return ZipCorrupt;
        archive->currentIndex = 0;
    }
    while (archive->currentIndex < index) {
        if (unzGoToNextFile(archive->file) != UNZ_OK)
            return ZipCorrupt;
        ++archive->currentIndex;
    }
    return ZipOk;
}

int ReadLocalExtraField(ZipArchive* archive, std::vector<uchar>* field)
{
    int method = 0;
    int level = 0;
    // The raw flag (last argument) opens the entry without inflating; it is opened only so that
    // its local extra field can be read.
    if (unzOpenCurrentFile2(archive->file, &method, &level, 1) != UNZ_OK)
        return ZipCorrupt;
    const int size = unzGetLocalExtrafield(archive->file, nullptr, 0);
    int result = size < 0 ? ZipReadFailed : ZipOk;
    if (size > 0) {
        field->resize(size);
        if (unzGetLocalExtrafield(archive->file, field->data(), size) != size)
            result = ZipReadFailed;
    }
    // Closed again here, so this read leaves entryOpen alone.
    unzCloseCurrentFile(archive->file);
    return result;
}

// Positions on the entry and fills the cache with its record.
int ReadEntry(ZipArchive* archive, int index)
{
    if (index == archive->cachedIndex)
        return ZipOk;
    if (const int result = PositionOn(archive, index); result != ZipOk)
        return result;
    // The first call only fetches the sizes, which give the size of the name buffer for the second
    // call.
    unz_file_info64 info {};
    if (unzGetCurrentFileInfo64(archive->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipCorrupt;
    // Room for the name and the terminating zero that minizip writes after it.
    std::vector<char> rawName(info.size_filename + 1);
    if (unzGetCurrentFileInfo64(archive->file, &info, rawName.data(), rawName.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipCorrupt;
    std::vector<uchar> extraField;
    // Read before any cache field is written, so a failure at any step leaves the previous cached
    // entry and cachedIndex intact.
    if (const int result = ReadLocalExtraField(archive, &extraField); result != ZipOk)
        return result;

    ZipEntry entry;
    entry.index = index;
    entry.name = SanitiseName(QString::fromUtf8(rawName.data(), static_cast<qsizetype>(info.size_filename)));
    const int host = static_cast<int>(info.version >> 8 & 0xff);
    const auto external = static_cast<quint32>(info.external_fa);
    entry.attributes = AttributesFor(host, external);
    entry.compressedSize = static_cast<quint32>(info.compressed_size);
    entry.uncompressedSize = static_cast<quint32>(info.uncompressed_size);
    // minizip's dosDate has the DOS time in its low half and the date in its high half. The DOS
    // time is local and is turned into UTC; a "UT" extra block, when present, then replaces it
    // with times that are already UTC.
    const quint64 time = LocalFileTimeToUtc(DosDateTimeToFileTime(info.dosDate & 0xffff, info.dosDate >> 16));
    entry.accessTime = entry.creationTime = entry.modificationTime = time;
    ApplyExtendedTimestamp(extraField, &entry);

    archive->cachedEntry = entry;
    archive->cachedIndex = index;
    archive->cachedHost = host;
    archive->cachedExternalAttributes = external;
    // Bit 0 of the general-purpose flags marks an encrypted entry, which Extract refuses.
    archive->cachedEncrypted = (info.flag & 1) != 0;
    return ZipOk;
}

// A name that would leave the base folder: absolute, or with a ".." component.
bool LeavesBaseFolder(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() >= 2 && name.at(1) == u':'))
        return true;
    // Both separators are made "/" before splitting, so only a whole ".." part matches: "a/../b"
    // leaves the base folder and "a..b" does not.
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    return parts.contains(QStringLiteral(".."));
}

timespec FileTimeToTimespec(quint64 fileTime)
{
    timespec time {};
    // Reverses UnixTimeToFileTime; the remaining ticks become nanoseconds, 100 each.
    time.tv_sec = static_cast<time_t>(fileTime / TicksPerSecond) - SecondsFrom1601To1970;
    time.tv_nsec = static_cast<long>(fileTime % TicksPerSecond) * 100;
    return time;
}

mode_t PermissionsFor(ZipArchive* archive)
{
    // An entry from host 3 carries its own permission bits in the top half of the external
    // attributes, masked to the nine rwx bits. For other hosts, the read-only attribute alone
    // picks one of the two system modes.
    if (archive->cachedHost == 3)
        return archive->cachedExternalAttributes >> 16 & 0777;
    return archive->cachedEntry.attributes & ZipAttributeReadOnly ? SystemsReadOnlyFileMode : SystemsFileMode;
}

// Inflates the current entry into the open file: 0, or the failure's code.
int CopyEntryData(ZipArchive* archive, int fd)
{
    if (archive->buffer.empty())
        archive->buffer.resize(TransferBufferSize);
    quint64 total = 0;
    for (;;) {
        const int count = unzReadCurrentFile(archive->file, archive->buffer.data(), TransferBufferSize);
        if (count < 0)
            return ZipInflateFailed;
        if (count == 0)
            break;
        for (int written = 0; written < count;) {
            const ssize_t result = write(fd, archive->buffer.data() + written, count - written);
            // A write cut short by a signal is retried, and a partial write goes on from where it
            // stopped until the whole chunk is written.
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0)
                return ZipWriteFailed;
            written += static_cast<int>(result);
        }
        total += count;
    }
    // Cleared before the close so that CloseOpenEntry will not close the entry a second time. On
    // the early returns above it stays set, and the next call or the destructor closes the entry.
    archive->entryOpen = false;
    // Once all the data has been read, minizip's close reports a checksum mismatch; the byte count
    // is also checked against the recorded size.
    if (unzCloseCurrentFile(archive->file) != UNZ_OK || total != archive->cachedEntry.uncompressedSize)
        return ZipInflateFailed;
    return ZipOk;
}

// Writes the current entry to a new file beside the target and renames it over the target, within
// the target's folder held open from the moment the new file is made (ReplacementFile).
int WriteEntryFile(ZipArchive* archive, const QString& target)
{
    ReplacementFile file(target);
    if (file.Open() != 0)
        return ZipCantCreateFile;
    int result = ZipOk;
    if (unzOpenCurrentFile(archive->file) != UNZ_OK)
        result = ZipInflateFailed;
    else {
        archive->entryOpen = true;
        result = CopyEntryData(archive, file.Descriptor());
    }
    // Mode and times are set on the descriptor before Commit, so the target already has them when
    // it is renamed into place.
    if (result == ZipOk) {
        const timespec times[] = {FileTimeToTimespec(archive->cachedEntry.accessTime),
                                  FileTimeToTimespec(archive->cachedEntry.modificationTime)};
        if (fchmod(file.Descriptor(), PermissionsFor(archive)) != 0 || futimens(file.Descriptor(), times) != 0)
            result = ZipWriteFailed;
    }
    if (result == ZipOk && file.Commit() != 0)
        result = ZipCantCreateFile;
    return result;
}

int Extract(ZipArchive* archive, int index, const QString& name)
{
    if (!archive)
        return ZipBadArguments;
    // Runs before the argument checks, so even a rejected call closes data left open by an earlier
    // failed extraction.
    CloseOpenEntry(archive);
    if (index < 0 || index >= archive->entryCount)
        return ZipBadArguments;
    // The entry is read before the name is checked, so a corrupt archive is reported ahead of a
    // bad name.
    if (const int result = ReadEntry(archive, index); result != ZipOk)
        return result;
    if (LeavesBaseFolder(name))
        return ZipCantCreateFile;
    // baseFolder always ends in a separator, so joining gives a path; backslashes become "/".
    const QString target = archive->baseFolder + QString(name).replace(u'\\', u'/');
    if (archive->cachedEntry.attributes & ZipAttributeDirectory)
        return MakeFolderToWriteIn(target) ? ZipOk : ZipCantCreateFile;
    if (!MakeFolderToWriteIn(QFileInfo(target).absolutePath()))
        return ZipCantCreateFile;
    // A file entry whose target names a folder is refused.
    if (target.endsWith(u'/'))
        return ZipCantCreateFile;
    // Checked after the parent folder exists but before any file is created.
    if (archive->cachedEncrypted)
        return ZipPasswordRequired;
    return WriteEntryFile(archive, target);
}

} // namespace

ZipArchive::~ZipArchive()
{
    if (file) {
        CloseOpenEntry(this);
        unzClose(file);
    }
}

std::unique_ptr<ZipArchive> OpenZipFromMemory(const uchar* data, quint64 size)
{
    // Kept on the heap so that the source, handed to minizip as its stream, stays at one address
    // for the archive's life.
    auto archive = std::make_unique<ZipArchive>();
    archive->source = {data, size, 0};
    SetZipBaseFolder(QDir::currentPath(), archive.get());
    zlib_filefunc64_def functions = ZipMemoryFunctions(&archive->source);
    archive->file = unzOpen2_64(&archive->source, &functions);
    unz_global_info64 global {};
    // entryCount is an int, so an archive with more than INT_MAX entries is refused. On failure
    // the unique_ptr destroys the archive, and its destructor closes any handle that was opened.
    if (!archive->file || unzGetGlobalInfo64(archive->file, &global) != UNZ_OK || global.number_entry > INT_MAX) {
        Store(ZipCantCreateFile);
        return nullptr;
    }
    archive->entryCount = static_cast<int>(global.number_entry);
    Store(ZipOk);
    return archive;
}

int SetZipBaseFolder(const QString& folder, ZipArchive* archive)
{
    archive->baseFolder = folder;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        archive->baseFolder += u'/';
    return Store(ZipOk);
}

int GetZipEntry(ZipArchive* archive, int index, ZipEntry* entry)
{
    // These fields are cleared before any check, so entry must not be null even when archive is.
    entry->index = 0;
    entry->name.clear();
    entry->uncompressedSize = 0;
    if (!archive)
        return Store(ZipBadArguments);
    if (index < -1 || index >= archive->entryCount)
        return Store(ZipBadArguments);
    CloseOpenEntry(archive);
    // A request for the count, answered without calling minizip: for 12 entries the record is
    // empty except for index 12.
    if (index == -1) {
        *entry = ZipEntry();
        entry->index = archive->entryCount;
        return Store(ZipOk);
    }
    const int result = ReadEntry(archive, index);
    if (result == ZipOk)
        *entry = archive->cachedEntry;
    return Store(result);
}

int ExtractZipEntry(ZipArchive* archive, int index, const QString& name)
{
    return Store(Extract(archive, index, name));
}

int CloseZipArchive(std::unique_ptr<ZipArchive> archive)
{
    // The archive is destroyed when the parameter goes out of scope at return.
    return Store(archive ? ZipOk : ZipBadArguments);
}

int LastZipResult()
{
    return lastResult;
}

quint64 DosDateTimeToFileTime(quint16 dosTime, quint16 dosDate)
{
    // Years since 1980 come from bits 9 and up, the month from bits 5 to 8 and the day from bits 0
    // to 4. For the time, hours come from bit 11 up, minutes from bits 5 to 10 and halved seconds
    // from bits 0 to 4. Date 0x0021 at time 0 is 1980-01-01, which is 315532800 seconds after
    // 1970.
    const qint64 days = DaysFromCivil(1980 + dosDate / 512, dosDate / 32 % 16, dosDate % 32);
    const qint64 seconds = days * 86400 + dosTime / 2048 * 3600 + dosTime / 32 % 64 * 60 + 2 * (dosTime % 32);
    return static_cast<quint64>(seconds + SecondsFrom1601To1970) * TicksPerSecond;
}

quint64 UnixTimeToFileTime(qint64 unixTime)
{
    return static_cast<quint64>(unixTime + SecondsFrom1601To1970) * TicksPerSecond;
}
