/*
 * Sweeps one folder for records copies whose process is gone. The folder is opened once and each
 * entry's name is parsed for a process id. Only a regular file of this user whose process no
 * longer exists is unlinked, relative to that open folder. The first failure met is reported once.
 */
#include "system/RemoveEndedRecordsCopies.h"

#include "system/OpenUninterrupted.h"
#include "system/OwnRegularFile.h"
#include "system/RecordsCopyName.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FolderCloser
{
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool HasEnded(pid_t pid)
{
    // Signal 0 only asks whether the process exists; EPERM means it lives under another user, so
    // only ESRCH counts as ended.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the entry of the open folder when it is an ended process's copy: 0 when it was removed
// or is to stay, else the errno of the failure.
int RemoveWhenEndedCopy(int folder, const char* name)
{
    const std::optional<pid_t> process = RecordsCopyName::ProcessOf(QFile::decodeName(name));
    if (!process)
        return 0;
    struct stat status
    {
    };
    // A link with a copy's name is judged by itself, never followed; an entry removed meanwhile is
    // no failure.
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!IsRegularFileOf(status, FileOwner::User) || !HasEnded(*process))
        return 0;
    if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

void ReportNotSwept(const QString& folder, int error)
{
    std::fprintf(stderr, "Copies of records left by ended processes in %s cannot all be removed: %s\n",
                 QFile::encodeName(folder).constData(), std::strerror(error));
}

} // namespace

void RemoveEndedRecordsCopies(const QString& folder)
{
    const int descriptor = OpenUninterrupted(folder, O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        ReportNotSwept(folder, errno);
        return;
    }
    // Once fdopendir succeeds, closedir through FolderCloser owns the descriptor; only on failure
    // is it closed by hand.
    const std::unique_ptr<DIR, FolderCloser> entries(::fdopendir(descriptor));
    if (!entries) {
        const int error = errno;
        ::close(descriptor);
        ReportNotSwept(folder, error);
        return;
    }
    int firstError = 0;
    for (;;) {
        // readdir returns null both at the end and on failure, so errno is cleared first and only
        // a set errno marks a failure.
        errno = 0;
        const dirent* entry = ::readdir(entries.get());
        if (!entry) {
            if (errno != 0 && firstError == 0)
                firstError = errno;
            break;
        }
        const int error = RemoveWhenEndedCopy(descriptor, entry->d_name);
        if (firstError == 0)
            firstError = error;
    }
    if (firstError != 0)
        ReportNotSwept(folder, firstError);
}
