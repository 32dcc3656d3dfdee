/*
 * Treats the path as plain text split at its last "/", looks at the file system through QFileInfo
 * and stat, and copies through whole-file reads and writes.
 */
#include "router/FilePath.h"

#include "router/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString FilePath::Join(const QString& name) const
{
    return path + '/' + name;
}

bool FilePath::Parent(QString* parent) const
{
    const qsizetype last = path.lastIndexOf('/');
    // An index of 0 means a path like "/x", so a child of the root gets no parent.
    if (last <= 0)
        return false;
    *parent = path.left(last);
    return true;
}

bool FilePath::FileName(QString* name) const
{
    const qsizetype last = path.lastIndexOf('/');
    // A trailing "/" still succeeds, giving an empty name.
    if (last < 0)
        return false;
    *name = path.mid(last + 1);
    return true;
}

bool FilePath::ExistsInFolder(const QString& name) const
{
    if (name.isEmpty())
        return false;
    const QFileInfo entry(Join(name));
    // exists() follows links, so isSymLink also counts a link whose target is missing.
    return entry.exists() || entry.isSymLink();
}

bool FilePath::IsSameFolderAs(const QString& other) const
{
    struct stat mine
    {
    };
    struct stat theirs
    {
    };
    // The same device and inode number mean the same directory; the other path is only looked at
    // when this one succeeds.
    return ::stat(QFile::encodeName(path).constData(), &mine) == 0 &&
           ::stat(QFile::encodeName(other).constData(), &theirs) == 0 && S_ISDIR(mine.st_mode) &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

ResultCode FilePath::CopyInto(const QString& folder, bool overwrite, QString* target) const
{
    // For "/in/a.set" and folder "/out" the target is "/out/a.set", because the tail keeps its
    // "/".
    const qsizetype last = path.lastIndexOf('/');
    if (last < 0)
        return ResultCode::Failure;
    QByteArray bytes;
    struct stat source
    {
    };
    if (ReadWholeFile(path, &bytes) != ResultCode::Success || ::stat(QFile::encodeName(path).constData(), &source) != 0)
        return ResultCode::Failure;
    *target = folder + path.mid(last);
    // The copy keeps the source's permission bits, and its owner may write it.
    return ReplaceFile(*target, bytes, overwrite, (source.st_mode & 0777) | S_IWUSR);
}
