/*
 * Reads setting files whole under a size cap, and writes files whole through ReplacementFile,
 * which writes a new file and then commits it over the target.
 */
#include "router/WholeFile.h"

#include "system/ReplacementFile.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>

ResultCode ReadWholeFile(const QString& path, QByteArray* bytes)
{
    // Cleared first, so any failure leaves the caller with no bytes.
    bytes->clear();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return ResultCode::Failure;
    const qint64 size = file.size();
    // The size is checked before reading, so an oversized file is never loaded.
    if (size > MaxSettingFileBytes)
        return ResultCode::Failure;
    *bytes = file.read(size);
    // A short read, as from a file that shrank after its size was taken, is a failure.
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

ResultCode ReplaceFile(const QString& path, const QByteArray& bytes, bool overwrite, std::optional<mode_t> mode)
{
    ReplacementFile file(path);
    if (file.Open(ReplacementFile::NewFileMode::Default) != 0)
        return ResultCode::Failure;
    struct stat target
    {
    };
    if (file.TargetStatus(&target, true) == 0 && (!overwrite || (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return ResultCode::Failure;
    if (file.Write(bytes) != 0 || (mode && ::fchmod(file.Descriptor(), *mode) != 0))
        return ResultCode::Failure;
    // Without overwrite the commit is given RENAME_NOREPLACE, so a target that appears after the
    // status check is still not replaced.
    return file.Commit(overwrite ? 0 : RENAME_NOREPLACE) == 0 ? ResultCode::Success : ResultCode::Failure;
}
