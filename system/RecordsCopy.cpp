#include "system/RecordsCopy.h"

#include "system/ErrorCodes.h"
#include "system/NewOwnFile.h"
#include "system/RecordsCopyName.h"
#include "system/UserRuntimeFolder.h"
#include "system/WholeRegularFile.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

QString& DescriptorFolder()
{
    static QString folder = QStringLiteral("/proc/self/fd");
    return folder;
}

// True when the name leads to the open file of the descriptor.
bool NamesOpenFile(const QString& name, int descriptor)
{
    struct stat byName
    {
    };
    struct stat byDescriptor
    {
    };
    return ::stat(QFile::encodeName(name).constData(), &byName) == 0 && ::fstat(descriptor, &byDescriptor) == 0 &&
           byName.st_dev == byDescriptor.st_dev && byName.st_ino == byDescriptor.st_ino;
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The whole file, empty when it is missing (MeansMissing); none, the file and the reason said on
// stderr, when it is there, or cannot be told to be missing, and cannot be read.
std::optional<QByteArray> ReadWhole(const QString& path)
{
    QByteArray contents;
    const int error = ReadWholeRegularFile(path, &contents);
    if (error == 0)
        return contents;
    if (MeansMissing(error))
        return QByteArray();
    std::fprintf(stderr, "The records %s cannot be read: %s\n", Native(path).constData(), std::strerror(error));
    return std::nullopt;
}

// Makes a file of a new name in the folder, never one that was there nor through a link, that only
// its owner may read: its descriptor and, in name, its path; -1 when it cannot be made.
int MakeOwnFile(const QString& folder, QString* name)
{
    QByteArray made;
    const int descriptor = MakeNewOwnFile(
        AT_FDCWD, [&folder] { return Native(folder + '/' + RecordsCopyName::OfThisProcess(NextCopyNumber())); }, O_RDWR,
        &made);
    if (descriptor >= 0)
        *name = QFile::decodeName(made);
    return descriptor;
}

} // namespace

std::unique_ptr<RecordsCopy> RecordsCopy::OfFile(const QString& path, Use use)
{
    const std::optional<QByteArray> contents = ReadWhole(path);
    if (!contents)
        return nullptr;
    QString folder = QFileInfo(path).absolutePath();
    if (use == Use::Read) {
        if (std::unique_ptr<RecordsCopy> copy = InMemory(*contents))
            return copy;
        folder = UserRuntimeFolder();
    }
    std::unique_ptr<RecordsCopy> copy = InFolder(*contents, folder);
    if (!copy && folder.isEmpty())
        std::fprintf(stderr, "No runtime folder of the user's own for a copy of the records %s\n",
                     Native(path).constData());
    else if (!copy)
        std::fprintf(stderr, "No copy of the records %s can be made in %s\n", Native(path).constData(),
                     Native(folder).constData());
    return copy;
}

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
    // The file in memory by the name the process sees it under while the descriptor is open;
    // without /proc that name leads nowhere, and QSettings would read no values there.
    const QString name = DescriptorFolder() + '/' + QString::number(descriptor);
    if (!NamesOpenFile(name, descriptor))
        return nullptr;
    return Opened(std::move(copy), name);
}

std::unique_ptr<RecordsCopy> RecordsCopy::InFolder(const QByteArray& contents, const QString& folder)
{
    if (folder.isEmpty())
        return nullptr;
    std::unique_ptr<RecordsCopy> copy(new RecordsCopy);
    const int descriptor = MakeOwnFile(folder, &copy->folderCopyName);
    if (descriptor < 0)
        return nullptr;
    QFile file;
    if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return nullptr;
    }
    if (!WriteWhole(file, contents))
        return nullptr;
    file.close();
    const QString name = copy->folderCopyName;
    return Opened(std::move(copy), name);
}

RecordsCopy::~RecordsCopy()
{
    settings.reset();
    if (!folderCopyName.isEmpty())
        ::unlink(Native(folderCopyName).constData());
}

void RecordsCopy::SetDescriptorFolder(const QString& folder)
{
    DescriptorFolder() = folder;
}

std::unique_ptr<RecordsCopy> RecordsCopy::Opened(std::unique_ptr<RecordsCopy> copy, const QString& name)
{
    copy->settings = std::make_unique<QSettings>(name, QSettings::IniFormat);
    // QSettings reads the file as it is made and marks a file it could not open.
    if (copy->settings->status() == QSettings::AccessError)
        return nullptr;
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
