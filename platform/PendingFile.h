#pragma once

#include "platform/OpenFolder.h"

#include <QString>

// A file written in an open folder that gets its name only once it is complete. Where the file
// system allows it the file has no name until then, so nothing of it is left when the process dies;
// elsewhere it has a unique name from the start (the prefix followed by six random letters and
// digits) and is removed when it is dropped. Created with mode 0600 and locked at once with an
// exclusive flock (an unnamed file before it gets its name) until it is dropped, so a file of its
// name that another process can lock is no longer being written. Every step names the file
// relative to the folder, which must stay open as long as the file.
class PendingFile
{
public:
    // Throws ImageIOException code 7 when the file cannot be created.
    PendingFile(const OpenFolder& folder, const QString& prefix);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Closes the file; a named file that was not given its final name is removed.
    ~PendingFile();

    int Descriptor() const { return fd; }
    // A path that opens the file: "/proc/self/fd/<descriptor>" while it has no name, else its
    // name reached through the folder's descriptor.
    const QString& Path() const { return path; }

    // Puts the file in place of the entry of that name in the folder, in one step; false when that
    // failed.
    bool Replace(const QString& target);
    // Links the file under the name in the folder where nothing has that name; whatever has it
    // stays as it is. False when the link failed, errno telling why (EEXIST when the name is taken).
    bool TakeName(const QString& name);

private:
    bool LinkUnderFreeName(QByteArray& linked) const;

    const OpenFolder& folder;
    QString prefix;
    QString path;
    // The file's own name in the folder while it has one.
    QByteArray name;
    int fd = -1;
    bool placed = false;
};
