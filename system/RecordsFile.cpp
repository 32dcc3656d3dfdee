#include "system/RecordsFile.h"

#include "system/ErrorCodes.h"
#include "system/UserRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <optional>
#include <utility>

namespace {

// The whole file, empty when it is missing; none when it exists but cannot be read.
std::optional<QByteArray> ReadWhole(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    if (!QFileInfo::exists(path))
        return QByteArray();
    return std::nullopt;
}

bool ReplaceWhole(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
}

} // namespace

RecordsFile::RecordsFile(QString path)
    : path(std::move(path))
{
}

std::unique_ptr<RecordsCopy> RecordsFile::Read() const
{
    const std::optional<QByteArray> contents = ReadWhole(path);
    return contents ? RecordsCopy::InMemory(*contents) : nullptr;
}

int RecordsFile::Change(const std::function<int(QSettings&)>& change, bool createMissing) const
{
    if (!createMissing && !QFileInfo::exists(path))
        return ErrorFileNotFound;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return ErrorAccessDenied;
    // The name QSettings gives its own lock for this file.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock())
        return ErrorAccessDenied;
    const std::optional<QByteArray> contents = ReadWhole(path);
    const std::unique_ptr<RecordsCopy> records =
        contents ? RecordsCopy::InFolder(*contents, UserRuntimeFolder()) : nullptr;
    if (!records)
        return ErrorAccessDenied;
    if (const int result = change(records->Settings()); result != 0)
        return result;
    const std::optional<QByteArray> changed = records->Contents();
    return changed && ReplaceWhole(path, *changed) ? 0 : ErrorAccessDenied;
}
