#pragma once

#include "system/RecordsCopy.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// One records file that several processes read and change. A read takes the file as it is at
// that moment (the file is only ever replaced whole) and needs no folder of its own where it can
// hold its copy in memory, else the user's runtime folder. A change holds the lock that QSettings
// itself takes for the file, from before it reads the file until the changed file has replaced
// it, so no other change, ours or one made through QSettings, falls between the two; its private
// copy lies beside the file, so a change needs the rights to replace the file and nothing else.
// Records in a folder that this process does not trust (TrustedFolder: one another user could
// change) are neither read nor changed. Records that root writes in the system's own folders are
// every user's to read (0644) whatever the umask (GetsSystemsModes).
class RecordsFile
{
public:
    // The longest a change waits for the file's lock. The lock of a holder whose process has ended
    // is taken over at once, one whose holder cannot be told once it is older than
    // OwnerlessLockStaleAfter; that of a live holder never, whatever its age, since the holder's
    // change would be lost, nor one that this process cannot open and test.
    static constexpr std::chrono::seconds LockWait {10};

    explicit RecordsFile(QString path);

    // The file's records as it holds them now, empty when it is missing; none, said on stderr,
    // when the file cannot be read or no copy of it made, which the caller reports as 5.
    std::unique_ptr<RecordsCopy> Read() const;

    // Reads the file under the lock, applies `change` to its records and, when `change` returns
    // 0, replaces the file with the result: 0, `change`'s own code, 2 for a missing file (it or a
    // folder on its path is not there) when `createMissing` is not set, 5 when the file cannot be
    // read (also when it cannot be told to be missing), locked (something else than a regular file
    // in the lock's place, or a lock not had within LockWait; said on stderr), copied beside itself
    // or written. The file stays as it was unless the result is 0.
    int Change(const std::function<int(QSettings&)>& change, bool createMissing) const;

private:
    QString path;
};
