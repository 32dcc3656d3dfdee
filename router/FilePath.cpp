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
    if (last <= 0)
        return false;
    *parent = path.left(last);
    return true;
}

bool FilePath::FileName(QString* name) const
{
    const qsizetype last = path.lastIndexOf('/');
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
    return ::stat(QFile::encodeName(path).constData(), &mine) == 0 &&
           ::stat(QFile::encodeName(other).constData(), &theirs) == 0 && S_ISDIR(mine.st_mode) &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

ResultCode FilePath::CopyInto(const QString& folder, bool overwrite, QString* target) const
{
    const qsizetype last = path.lastIndexOf('/');
    if (last < 0)
        return ResultCode::Failure;
    QByteArray bytes;
    if (ReadWholeFile(path, &bytes) != ResultCode::Success)
        return ResultCode::Failure;
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    *target = folder + path.mid(last);
    return ReplaceFile(*target, bytes, overwrite, (QFileInfo(path).permissions() & modeBits) | QFileDevice::WriteOwner);
}
