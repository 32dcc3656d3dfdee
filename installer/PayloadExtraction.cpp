/*
 * Unpacks a zip payload held as a program resource into a target folder, one entry at a time.
 * ExtractPayload opens the archive from the resource bytes and asks ShouldWriteFile about each
 * entry: the bill-of-materials version decides first, and the modification time decides when the
 * entry is not listed. Before extracting an entry it notes which folders are missing, then records
 * the folders and file it made in the manifest. Progress and per-entry failures go through the
 * session and the sink; the return value reports only a payload that cannot be loaded or opened.
 */
#include "installer/PayloadExtraction.h"

#include "installer/BillOfMaterials.h"
#include "installer/InstallManifest.h"
#include "installer/ZipArchive.h"
#include "installer/ZipResultText.h"
#include "system/ErrorCodes.h"
#include "system/FileVersion.h"
#include "system/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Send(IInstallProgressEventSink* sink, InstallEvent code)
{
    if (sink)
        sink->OnInstallEvent(code);
}

// Names the payload as the current item before the error event; with no sink the session is left
// as it was.
void ReportPayloadFailure(const QString& resourceName, InstallSession& session, IInstallProgressEventSink* sink)
{
    if (!sink)
        return;
    session.currentItem = resourceName;
    sink->OnInstallEvent(InstallEvent::Error);
}

// The BOM line of the file name: at the text's start or after a line feed, followed by ":".
qsizetype FindListedLine(const QString& text, const QString& fileName)
{
    // Matching only at a line start, with the colon, keeps a name from matching inside a longer
    // one. For "a.so:1.2\nb.so:3.4" and "b.so", the line feed is at 8, so 9 is returned.
    const QString line = fileName + u':';
    if (text.startsWith(line))
        return 0;
    const qsizetype at = text.indexOf(u'\n' + line);
    return at < 0 ? -1 : at + 1;
}

// True when the installed file can be read and was changed later than the entry.
bool InstalledFileIsLater(const QString& installedPath, const ZipEntry& entry)
{
    const int fd = open(QFile::encodeName(installedPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status
    {
    };
    const bool known = fstat(fd, &status) == 0;
    close(fd);
    if (!known)
        return false;
    // The seconds go through UnixTimeToFileTime and the nanoseconds are added in hundreds, the
    // scale at which this sum is compared with the entry's modificationTime.
    const quint64 installedTime = UnixTimeToFileTime(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 100;
    return installedTime > entry.modificationTime;
}

// The folders between the target folder and the entry that do not exist yet, outermost first.
QStringList MissingFolders(const QString& targetFolder, const QString& installedPath)
{
    QStringList missing;
    const QString base = QDir::cleanPath(targetFolder);
    // Walks up from the file's folder and stops at the target folder or at the first folder that
    // exists. For target /opt/app and file /opt/app/a/b/f.txt, with neither a nor a/b present, the
    // result is /opt/app/a, then /opt/app/a/b.
    for (QString folder = QFileInfo(QDir::cleanPath(installedPath)).path();
         folder.startsWith(base + u'/') && !QFileInfo::exists(folder); folder = QFileInfo(folder).path())
        missing.prepend(folder);
    return missing;
}

// Records the folders that the entry's extraction created and its file, once written, in the
// manifest; false when something made could not be recorded.
bool RecordExtraction(InstallManifest* manifest, const QStringList& missingFolders, const QString& installedPath,
                      bool written)
{
    if (!manifest)
        return true;
    bool recorded = true;
    for (const QString& folder : missingFolders) {
        // Only folders that exist now are recorded. The call stands before && recorded, so every
        // folder is still tried after one fails.
        if (QFileInfo(folder).isDir())
            recorded = manifest->AddFolder(folder) && recorded;
    }
    return (!written || manifest->AddFile(installedPath)) && recorded;
}

// Puts the current entry's failure to the session and the sink.
void ReportFailedEntry(int code, const QString& text, InstallSession& session, IInstallProgressEventSink* sink)
{
    if (!sink)
        return;
    session.lastErrorCode = code;
    session.errorText = text;
    sink->OnInstallEvent(InstallEvent::Error);
}

} // namespace

int GetFileVersion(const QString& path, quint32* mostSignificant, quint32* leastSignificant)
{
    // Checked first, so that a missing file and a file without a version give different codes.
    if (!QFile::exists(path))
        return ErrorFileNotFound;
    const std::optional<FileVersion> version = ReadFileVersion(path);
    if (!version)
        return ErrorResourceDataNotFound;
    *mostSignificant = version->mostSignificant;
    *leastSignificant = version->leastSignificant;
    return 0;
}

bool ShouldWriteFile(const QString& installedPath, const ZipEntry& entry)
{
    const std::optional<QString> text = BillOfMaterialsText();
    if (!text)
        return true;
    // With no '/', lastIndexOf gives -1 and the whole path is taken as the name.
    const QString fileName = installedPath.mid(installedPath.lastIndexOf(u'/') + 1);
    const qsizetype line = FindListedLine(*text, fileName);
    if (line < 0)
        return !InstalledFileIsLater(installedPath, entry);
    const qsizetype end = text->indexOf(u'\n', line);
    const BomEntry listed = ParseBomEntry(text->mid(line, end < 0 ? -1 : end - line));
    quint32 installedMost = 0;
    quint32 installedLeast = 0;
    // An installed file whose version cannot be read is overwritten.
    if (GetFileVersion(installedPath, &installedMost, &installedLeast) != 0)
        return true;
    // The most significant half decides first. On a tie the entry is written when its least
    // significant half is not lower, so 2.5 listed over 2.5 installed is written, but 2.5 over 3.0
    // is not.
    if (listed.mostSignificant != installedMost)
        return listed.mostSignificant > installedMost;
    return listed.leastSignificant >= installedLeast;
}

int ExtractPayload(const QString& resourceName, InstallSession& session, const QString& targetFolder,
                   IInstallProgressEventSink* sink, bool* wroteFile, bool alwaysOverwrite, InstallManifest* manifest)
{
    if (wroteFile)
        *wroteFile = false;
    const uchar* data = nullptr;
    qint64 size = 0;
    if (const int result = LoadResourceData(QStringLiteral("TYPE_ZIP_FILE"), resourceName, &data, &size); result != 0) {
        ReportPayloadFailure(resourceName, session, sink);
        return result;
    }
    std::unique_ptr<ZipArchive> archive = OpenZipFromMemory(data, static_cast<quint64>(size));
    if (!archive) {
        ReportPayloadFailure(resourceName, session, sink);
        return ZipPreviousError;
    }
    SetZipBaseFolder(targetFolder, archive.get());
    ZipEntry entry;
    // Index -1 fills entry, and its index field is taken as the number of entries to loop over.
    GetZipEntry(archive.get(), -1, &entry);
    const int count = entry.index;
    for (int i = 0; i < count && !session.cancel; ++i) {
        Send(sink, InstallEvent::ItemStarted);
        // Reset so that no field of the previous entry carries over.
        entry = ZipEntry();
        GetZipEntry(archive.get(), i, &entry);
        session.currentItem = entry.name;
        // Backslashes in entry names become slashes to build the installed path.
        const QString installedPath = targetFolder + u'/' + QString(entry.name).replace(u'\\', u'/');
        if (alwaysOverwrite || ShouldWriteFile(installedPath, entry)) {
            // Taken before ExtractZipEntry, which may create these folders, so the manifest learns
            // which ones the installer made.
            const QStringList missingFolders = MissingFolders(targetFolder, installedPath);
            const int result = ExtractZipEntry(archive.get(), i, entry.name);
            const bool recorded = RecordExtraction(manifest, missingFolders, installedPath, result == ZipOk);
            if (result == ZipOk && wroteFile)
                *wroteFile = true;
            // A file placed but not recorded fails as one not placed: the uninstall would leave it.
            if (result != ZipOk)
                ReportFailedEntry(result, ZipResultText(result), session, sink);
            else if (!recorded)
                ReportFailedEntry(ErrorAccessDenied, InstallManifest::NotRecordedText(), session, sink);
        }
        // Sent and counted also when the entry was skipped or failed, so the counter tracks
        // entries visited.
        Send(sink, InstallEvent::ItemFinished);
        ++session.itemCounter;
    }
    CloseZipArchive(std::move(archive));
    return 0;
}
