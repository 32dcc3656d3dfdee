#include "router/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions AnyWrite =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// A hidden file of a new name beside the target, opened for writing; false when none can be made.
bool OpenNewNeighbour(const QString& path, QFile* file)
{
    const QFileInfo target(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        file->setFileName(target.dir().filePath(name));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
    }
    return false;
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
    const QFileInfo target(path);
    if (target.exists() && (!overwrite || !(target.permissions() & AnyWrite)))
        return ResultCode::Failure;
    QFile part;
    if (!OpenNewNeighbour(path, &part))
        return ResultCode::Failure;
    bool written = part.write(bytes) == bytes.size() && part.flush() && ::fsync(part.handle()) == 0;
    if (written && permissions)
        written = part.setPermissions(*permissions);
    part.close();
    const unsigned flags = overwrite ? 0 : RENAME_NOREPLACE;
    if (written && part.error() == QFileDevice::NoError &&
        ::renameat2(AT_FDCWD, QFile::encodeName(part.fileName()).constData(), AT_FDCWD,
                    QFile::encodeName(path).constData(), flags) == 0)
        return ResultCode::Success;
    part.remove();
    return ResultCode::Failure;
}
