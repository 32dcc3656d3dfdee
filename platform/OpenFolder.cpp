/*
 * Holds a folder by an O_PATH descriptor, closed with the object, and answers entry paths, syncs
 * and name limits through that descriptor; a test setting overrides every folder's name limit.
 */
#include "platform/OpenFolder.h"

#include "platform/ImageIOException.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {
qsizetype nameLimitForTesting = 0;
} // namespace

OpenFolder::OpenFolder(const QString& path)
    : path(path)
    , fd(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
    if (fd < 0)
        throw ImageIOException(7);
}

OpenFolder::OpenFolder(int descriptor, const QString& path)
    : path(path)
    , fd(descriptor)
{
    if (fd < 0)
        throw ImageIOException(7);
}

OpenFolder::~OpenFolder()
{
    ::close(fd);
}

QString OpenFolder::PathOf(const QString& name) const
{
    return QStringLiteral("/proc/self/fd/%1/").arg(fd) + name;
}

void OpenFolder::Sync() const
{
    // fsync fails on an O_PATH descriptor, so the folder is opened for reading through it; when
    // that open fails, nothing is synced.
    const int readable = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0) {
        ::fsync(readable);
        ::close(readable);
    }
}

qsizetype OpenFolder::NameLimit() const
{
    if (nameLimitForTesting > 0)
        return nameLimitForTesting;
    const long reported = ::fpathconf(fd, _PC_NAME_MAX);
    return reported > 0 ? std::min<qsizetype>(reported, NAME_MAX) : NAME_MAX;
}

void SetNameLimitForTesting(qsizetype limit)
{
    nameLimitForTesting = limit;
}
