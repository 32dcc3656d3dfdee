/*
 * Keeps a product's install record: the sets of recorded files and folders, filled by Load and by
 * each successful Append. AddFile, AddFolder and CreatePath append one line per new entry at once,
 * and they keep the entries that failed to record. KeepOnly rewrites the whole file from the sets,
 * and Remove deletes it. Every path is cleaned before it is stored or looked up, so the variants
 * of one path match.
 */
#include "installer/InstallManifest.h"

#include "identity/ProductNames.h"
#include "system/ErrorCodes.h"
#include "system/Folders.h"
#include "system/OwnRegularFile.h"
#include "system/SystemModes.h"
#include "system/WholeRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char FileKind = 'F';
constexpr char FolderKind = 'D';
constexpr mode_t ManifestMode = SystemsFileMode;

// One line a path: the kind, a blank and the path percent-encoded (blanks and "/" kept).
QByteArray Line(char kind, const QString& path)
{
    // Percent-encoding turns a line feed inside a path into %0A, so each entry stays on one line:
    // F with "/a b/x%y" gives "F /a b/x%25y".
    return QByteArray(1, kind) + ' ' + QUrl::toPercentEncoding(path, "/ ") + '\n';
}

QString Clean(const QString& path)
{
    return QDir::cleanPath(path);
}

// "<machine configuration folder>/<maker>/<maker> <product>.manifest".
QString ManifestPath(const QString& productName)
{
    const QString maker = ProductNames::Maker();
    // The maker's name is both the folder and the first word of the file name.
    return GetSystemConfigFolder() + '/' + maker + '/' + maker + ' ' + productName + QStringLiteral(".manifest");
}

} // namespace

// Only the path is computed here; nothing is read until Load.
InstallManifest::InstallManifest(const QString& productName)
    : path(ManifestPath(productName))
{
}

QString InstallManifest::Path() const
{
    return path;
}

QString InstallManifest::NotRecordedText()
{
    return QStringLiteral("It could not be recorded in the install manifest");
}

InstallManifest::Reading InstallManifest::Load()
{
    QByteArray contents;
    const int error = ReadWholeRegularFile(path, &contents);
    if (MeansMissing(error))
        return Reading::Missing;
    if (error != 0) {
        std::fprintf(stderr, "The install manifest %s cannot be read: %s\n", QFile::encodeName(path).constData(),
                     std::strerror(error));
        return Reading::Unreadable;
    }
    for (const QByteArray& line : contents.split('\n')) {
        // Skips blank and malformed lines, which need a kind, a blank and at least one path
        // character; an unknown kind is ignored below.
        if (line.size() < 3 || line.at(1) != ' ')
            continue;
        // Cleaned like the paths given to Add and the queries, so lookups match.
        const QString entry = Clean(QUrl::fromPercentEncoding(line.mid(2)));
        if (line.at(0) == FileKind)
            files.insert(entry);
        else if (line.at(0) == FolderKind)
            folders.insert(entry);
    }
    return Reading::Read;
}

bool InstallManifest::AddFile(const QString& filePath)
{
    const QString entry = Clean(filePath);
    // An entry already known, from Load or an earlier Add, is not written again and counts as
    // recorded.
    if (files.contains(entry) || Append(FileKind, entry))
        return true;
    unrecordedFiles.append(entry);
    return false;
}

bool InstallManifest::AddFolder(const QString& folderPath)
{
    const QString entry = Clean(folderPath);
    if (folders.contains(entry) || Append(FolderKind, entry))
        return true;
    unrecordedFolders.append(entry);
    return false;
}

QStringList InstallManifest::UnrecordedFiles() const
{
    return unrecordedFiles;
}

QStringList InstallManifest::UnrecordedFolders() const
{
    return unrecordedFolders;
}

InstallManifest::Creation InstallManifest::CreatePath(const QString& folderPath)
{
    QStringList missing;
    // Walks up until a level exists, collecting the missing ones outermost first: for /opt/a/b
    // with only /opt present, /opt/a then /opt/a/b.
    for (QString folder = Clean(folderPath); !QFileInfo::exists(folder); folder = QFileInfo(folder).path())
        missing.prepend(folder);
    bool recorded = true;
    for (const QString& folder : missing) {
        if (!MakeFolderPath(folder))
            return Creation::NotMade;
        // AddFolder comes first, so every level made is still recorded after an earlier one
        // failed.
        recorded = AddFolder(folder) && recorded;
    }
    // Also checks the final folder when nothing was missing.
    if (!MakeFolderToWriteIn(folderPath))
        return Creation::NotMade;
    return recorded ? Creation::Done : Creation::NotRecorded;
}

bool InstallManifest::ListsFile(const QString& filePath) const
{
    return files.contains(Clean(filePath));
}

bool InstallManifest::ListsFolder(const QString& folderPath) const
{
    return folders.contains(Clean(folderPath));
}

bool InstallManifest::HoldsEntriesIn(const QString& folder) const
{
    const QString clean = Clean(folder);
    if (folders.contains(clean))
        return true;
    // Only direct children count: /a/b/c lies in /a/b but not in /a.
    const auto inside = [&clean](const QString& entry) { return QFileInfo(entry).path() == clean; };
    return std::any_of(files.cbegin(), files.cend(), inside) || std::any_of(folders.cbegin(), folders.cend(), inside);
}

QStringList InstallManifest::ListedFolders() const
{
    return QStringList(folders.cbegin(), folders.cend());
}

QStringList InstallManifest::ListedFilesBelow(const QString& folder) const
{
    // The trailing slash keeps the files of /a/bc out of the list for /a/b.
    const QString prefix = Clean(folder) + '/';
    QStringList below;
    for (const QString& file : files) {
        if (file.startsWith(prefix))
            below.append(file);
    }
    return below;
}

int InstallManifest::KeepOnly(const std::function<bool(const QString&)>& keep) const
{
    QByteArray contents;
    // Folders are written before files, each group sorted, so the rewritten file has a stable
    // order.
    for (const auto& [kind, entries] : {std::pair(FolderKind, &folders), std::pair(FileKind, &files)}) {
        QStringList kept(entries->cbegin(), entries->cend());
        kept.removeIf([&keep](const QString& entry) { return !keep(entry); });
        kept.sort();
        for (const QString& entry : kept)
            contents += Line(kind, entry);
    }
    if (const int error = ReplaceWholeRegularFile(path, contents, ManifestMode); error != 0) {
        std::fprintf(stderr, "Cannot write %s: %s\n", QFile::encodeName(path).constData(), std::strerror(error));
        // Every write failure gives this one code; the errno appears only on stderr.
        return ErrorAccessDenied;
    }
    return 0;
}

int InstallManifest::Remove() const
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : ErrorFromErrno(errno);
}

// Appends to the manifest's own regular file only, never through a link or to another's file in
// its place.
bool InstallManifest::Append(char kind, const QString& entry)
{
    const QByteArray line = Line(kind, entry);
    // No open is tried when the manifest's folder cannot be made ready; the create flag makes the
    // first entry start the file.
    const int descriptor =
        MakeFolderToWriteIn(QFileInfo(path).path()) ? OpenOwnRegularFile(path, O_WRONLY | O_APPEND | O_CREAT) : -1;
    QFile file;
    if (descriptor < 0 || !file.open(descriptor, QIODevice::Append, QFileDevice::AutoCloseHandle) ||
        ::fchmod(descriptor, ManifestMode) != 0 || file.write(line) != line.size() || !file.flush()) {
        // QFile owns the descriptor only once it is open (AutoCloseHandle); otherwise it is closed
        // here so that it does not leak.
        if (descriptor >= 0 && !file.isOpen())
            ::close(descriptor);
        std::fprintf(stderr, "Cannot record %s in %s\n", QFile::encodeName(entry).constData(),
                     QFile::encodeName(path).constData());
        return false;
    }
    (kind == FileKind ? files : folders).insert(entry);
    return true;
}
