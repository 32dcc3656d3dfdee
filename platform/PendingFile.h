#pragma once

#include <QString>

// A file written in a folder that gets its name only once it is complete. Where the file system
// allows it the file has no name until then, so nothing of it is left when the process dies;
// elsewhere it has a unique name from the start (the prefix followed by six random letters and
// digits) and is removed when it is dropped. Created with mode 0600 and locked at once with an
// exclusive flock (an unnamed file before it gets its name) until it is dropped, so a file of its
// name that another process can lock is no longer being written.
class PendingFile
{
public:
    // Throws ImageIOException code 7 when the file cannot be created.
    PendingFile(const QString& folder, const QString& prefix);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Closes the file; a named file that was not given its final name is removed.
    ~PendingFile();

    int Descriptor() const { return fd; }
    // A path that opens the file: "/proc/self/fd/<descriptor>" while it has no name.
    const QString& Path() const { return path; }

    // Puts the file in place of target, which lies in the same folder, in one step; false when
    // that failed.
    bool Replace(const QString& target);
    // Links the file under the name in the open folder, which is the folder it was made in, where
    // nothing has that name; whatever has it stays as it is. False when the link failed, errno
    // telling why (EEXIST when the name is taken).
    bool TakeName(int openFolder, const QString& name);

private:
    bool LinkUnderFreeName(QString& linked) const;

    QString folder;
    QString prefix;
    QString path;
    int fd = -1;
    bool unnamed = false;
    bool placed = false;
};
