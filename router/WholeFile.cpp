#include "router/WholeFile.h"

#include "system/ReplacementFile.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

// The mode bits of the permissions: owner, group and others, read, write and execute each.
mode_t ModeOf(QFileDevice::Permissions permissions)
{
    const auto bits = [permissions](QFileDevice::Permission read, QFileDevice::Permission write,
                                    QFileDevice::Permission execute, int shift) {
        return mode_t(((permissions & read) ? 4 : 0) | ((permissions & write) ? 2 : 0) |
                      ((permissions & execute) ? 1 : 0))
               << shift;
    };
    return bits(QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner, 6) |
           bits(QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup, 3) |
           bits(QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther, 0);
}

} // namespace

ResultCode ReadWholeFile(const QString& path, QByteArray* bytes)
{
    bytes->clear();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return ResultCode::Failure;
    const qint64 size = file.size();
    if (size > MaxSettingFileBytes)
        return ResultCode::Failure;
    *bytes = file.read(size);
    if (bytes->size() != size) {
        bytes->clear();
        return ResultCode::Failure;
    }
    return ResultCode::Success;
}

ResultCode WriteWholeFile(const QString& folder, const QString& name, const QByteArray& bytes, bool overwrite,
                          QString* path)
{
    *path = folder + '/' + name;
    return ReplaceFile(*path, bytes, overwrite);
}

ResultCode ReplaceFile(const QString& path, const QByteArray& bytes, bool overwrite,
                       std::optional<QFileDevice::Permissions> permissions)
{
    ReplacementFile file(path);
    if (file.Open(ReplacementFile::NewFileMode::Default) != 0)
        return ResultCode::Failure;
    struct stat target
    {
    };
    if (file.TargetStatus(&target, true) == 0 && (!overwrite || (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return ResultCode::Failure;
    if (file.Write(bytes) != 0 || (permissions && ::fchmod(file.Descriptor(), ModeOf(*permissions)) != 0))
        return ResultCode::Failure;
    return file.Commit(overwrite ? 0 : RENAME_NOREPLACE) == 0 ? ResultCode::Success : ResultCode::Failure;
}
