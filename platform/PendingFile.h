#pragma once

#include "platform/OpenFolder.h"

#include <QString>

// A file written in an open folder that gets its name only once it is complete. Where the file
// system allows it the file has no name until then, so nothing of it is left when the process dies;
// elsewhere it has a unique name from the start (the prefix followed by six random letters and
// digits) and is removed when it is dropped. Created with mode 0600 and locked at once with an
// exclusive flock (an unnamed file before it gets its name) until it is dropped, so a file of its
// name that another process can lock is no longer being written. It is written only through its
// descriptor, never opened again by a name; every step names it relative to the folder, which must
// stay open as long as the file, and a name of it is used only while the folder's entry of that
// name is still this file (whoever may write the folder may put something else in its place).
class PendingFile
{
public:
    // Throws ImageIOException code 7 when the file cannot be created, or a text saying so where the
    // folder's file system does not take its name.
    PendingFile(const OpenFolder& folder, const QString& prefix);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Closes the file; a named file that was not given its final name is removed.
    ~PendingFile();

    // The file, open for reading and writing.
    int Descriptor() const { return fd; }

    // Puts the file in place of the entry of that name in the folder, in one step; false when that
    // failed, also when the entry then is not this file. Throws ImageIOException with a text saying
    // so where the folder's file system does not take the name an unnamed file is linked under.
    bool Replace(const QString& target);
    // Links the file under the name in the folder where nothing has that name; whatever has it
    // stays as it is. False when the link failed, errno telling why (EEXIST when the name is taken).
    bool TakeName(const QString& name);

private:
    bool LinkUnderFreeName(QByteArray& linked) const;
    // True when the folder's entry of that name, a link not followed, is this file.
    bool IsThisFile(const QByteArray& entry) const;

    const OpenFolder& folder;
    QString prefix;
    QString path;
    // The file's own name in the folder while it has one.
    QByteArray name;
    int fd = -1;
    bool placed = false;
};

// Makes every later pending file take a name from the start, as on a file system that cannot make
// a file without one; for tests. Set only while no file is made.
void MakeNamedPendingFilesForTesting(bool always);
