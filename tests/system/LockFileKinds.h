#pragma once

#include <QString>

namespace velarix::test {

// What a lock file that QLockFile keeps may hold when no live holder is known to have it, and the
// one case where a live holder has it.
enum class LockFileKind
{
    Empty,      // made but never written: its writer was killed or the machine lost power
    Garbage,    // not QLockFile's lines
    OtherHost,  // the lines of a process of another host
    DeadHolder, // the lines of a process of this host that has ended
    LiveHolder, // the lines of this test process, without its native lock
};

// Writes a lock file of the kind at the path, dated long ago when `old` is set, else now.
void WriteLockFile(const QString& path, LockFileKind kind, bool old);

} // namespace velarix::test
