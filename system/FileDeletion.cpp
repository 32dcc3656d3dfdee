/*
 * Implements the installer's deletes on top of lstat, unlink and rmdir, turning each errno into a
 * Windows-numbered code through ErrorFromErrno. DeleteFilesByPattern and ClearSettingFolders pass
 * each matching file to DeleteSingleFile, so its rule against files without any write bit holds
 * for them too. DeleteFolderTree checks the path against the install roots twice, once as written
 * and once with its parent links resolved, before DeleteEntry walks the tree depth first.
 */
#include "system/FileDeletion.h"

#include "system/ErrorCodes.h"
#include "system/Folders.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file with none of these bits set in its own mode is refused, even though root could unlink it.
constexpr mode_t AnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// 0 when the system call succeeded, else the code of its errno.
int Result(int systemCallResult)
{
    return systemCallResult == 0 ? 0 : ErrorFromErrno(errno);
}

// The appended "/" keeps the folder itself, and a sibling such as "/opt/ab" for the folder
// "/opt/a", from counting as inside.
bool IsStrictlyInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder + '/');
}

bool IsStrictlyInsideAnInstallRoot(const QString& path, bool resolveLinks)
{
    for (const QString& root : InstallRoots()) {
        // Resolving each root's links too compares a parent-resolved path with a resolved root; a
        // root that does not exist resolves to empty and matches nothing.
        const QString folder = resolveLinks ? QFileInfo(root).canonicalFilePath() : QDir::cleanPath(root);
        if (IsStrictlyInside(path, folder))
            return true;
    }
    return false;
}

// The path with the symbolic links of its parent folders resolved; its last part stays as it is.
QString WithParentResolved(const QString& path)
{
    const QFileInfo info(path);
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    // The root case avoids a leading "//"; a parent that cannot be resolved gives an empty
    // canonical path, so the result is "/name".
    return parent == QStringLiteral("/") ? '/' + info.fileName() : parent + '/' + info.fileName();
}

// Deletes the entry and, for a real folder, everything in it; returns the first failure's code.
int DeleteEntry(const QString& path)
{
    const QFileInfo info(path);
    int result = 0;
    // A link to a folder takes the unlink branch, so only the link goes and its target is never
    // walked.
    if (info.isDir() && !info.isSymLink()) {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const int entryResult = DeleteEntry(entry.filePath());
            // Keeps the first failure but still tries every other entry, so one stuck file does
            // not spare its siblings; the folder itself is then left.
            if (result == 0)
                result = entryResult;
        }
        if (result != 0)
            return result;
        result = Result(::rmdir(Native(path).constData()));
    } else {
        result = Result(::unlink(Native(path).constData()));
    }
    if (result != 0)
        std::fprintf(stderr, "Cannot delete %s\n", Native(path).constData());
    return result;
}

} // namespace

int DeleteSingleFile(const QString& path)
{
    struct stat status;
    if (::lstat(Native(path).constData(), &status) != 0)
        return ErrorFromErrno(errno);
    // Links are unlinked whatever their mode, since lstat gives the link's own mode and not its
    // target's.
    if (!S_ISLNK(status.st_mode) && (status.st_mode & AnyWriteBit) == 0)
        return ErrorAccessDenied;
    return Result(::unlink(Native(path).constData()));
}

int DeleteFilesByPattern(const QString& pattern, const QString& folder, int* counter)
{
    if (!QDir::isAbsolutePath(folder))
        return ErrorInvalidParameter;
    // No match keeps 1168; the first success sets 0, and a later failure cannot override that
    // because the test below needs result != 0. Example: fail(5), ok, fail(2) gives 5, then 0,
    // then still 0.
    int result = ErrorNotFound;
    // Sorting by name fixes the order of the deletes, which decides which failure code is the
    // last.
    const QStringList names = QDir(folder).entryList({pattern}, QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const int deleted = DeleteSingleFile(folder + '/' + name);
        if (deleted == 0 && counter)
            ++*counter;
        if (deleted == 0 || result != 0)
            result = deleted;
    }
    return result;
}

int ClearSettingFolders(const QString& folder)
{
    const QFileInfoList subfolders = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& subfolder : subfolders) {
        int deleted = 0;
        for (const char* pattern : {"*.f1s", "*.png", "*.jpg", "*.jpeg"})
            DeleteFilesByPattern(QString::fromLatin1(pattern), subfolder.filePath(), &deleted);
        // rmdir fails and leaves the folder when anything else remains in it; that failure is
        // ignored and the result stays 0.
        if (deleted > 0)
            ::rmdir(Native(subfolder.filePath()).constData());
    }
    return 0;
}

int DeleteFolderTree(const QString& folder)
{
    // The path as written is checked first, so a relative or outside path is refused before
    // anything on disk is touched.
    if (!QDir::isAbsolutePath(folder) || !IsStrictlyInsideAnInstallRoot(QDir::cleanPath(folder), false))
        return ErrorBadPathname;
    const QString path = QDir::cleanPath(folder);
    struct stat status;
    // A missing folder gives 2 here, through ENOENT.
    if (::lstat(Native(path).constData(), &status) != 0)
        return ErrorFromErrno(errno);
    // Resolving the parents catches a path that lies under a root by name but leaves it through a
    // link in a parent folder; the last part stays unresolved, so a link at the top is removed,
    // not followed.
    if (!IsStrictlyInsideAnInstallRoot(WithParentResolved(path), true))
        return ErrorBadPathname;
    return DeleteEntry(path);
}
