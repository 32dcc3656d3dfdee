#include "system/RecordsCopy.h"

#include <QTemporaryFile>

#include <atomic>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A number that no other copy of this process has.
qint64 NextCopyNumber()
{
    static std::atomic<qint64> copies {0};
    return copies++;
}

bool WriteWhole(QFile& file, const QByteArray& contents)
{
    return file.write(contents) == contents.size() && file.flush();
}

// Gives the file a modification time of its own: the copy's number in milliseconds after the
// epoch.
bool SetTimeOfCopy(int descriptor, qint64 number)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {number / 1000, number % 1000 * 1000000}};
    return ::futimens(descriptor, times) == 0;
}

} // namespace

std::unique_ptr<RecordsCopy> RecordsCopy::InMemory(const QByteArray& contents)
{
    const int descriptor = ::memfd_create("velarix-records", MFD_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    std::unique_ptr<RecordsCopy> copy(new RecordsCopy);
    copy->file = std::make_unique<QFile>();
    if (!copy->file->open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return nullptr;
    }
    if (!WriteWhole(*copy->file, contents) || !SetTimeOfCopy(descriptor, NextCopyNumber()))
        return nullptr;
    // The file in memory by the name the process sees it under while the descriptor is open.
    const QString name = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    copy->settings = std::make_unique<QSettings>(name, QSettings::IniFormat);
    return copy;
}

std::unique_ptr<RecordsCopy> RecordsCopy::InFolder(const QByteArray& contents, const QString& folder)
{
    if (folder.isEmpty())
        return nullptr;
    auto file = std::make_unique<QTemporaryFile>(
        folder + QStringLiteral("/velarix-records-%1-XXXXXX.conf").arg(NextCopyNumber()));
    if (!file->open() || !WriteWhole(*file, contents))
        return nullptr;
    // A temporary file has its unique name once it is open, so the name is taken before closing it.
    const QString name = file->fileName();
    file->close();
    std::unique_ptr<RecordsCopy> copy(new RecordsCopy);
    copy->file = std::move(file);
    copy->settings = std::make_unique<QSettings>(name, QSettings::IniFormat);
    return copy;
}

QSettings& RecordsCopy::Settings()
{
    return *settings;
}

std::optional<QByteArray> RecordsCopy::Contents()
{
    settings->sync();
    QFile written(settings->fileName());
    if (settings->status() != QSettings::NoError || !written.open(QIODevice::ReadOnly))
        return std::nullopt;
    return written.readAll();
}
