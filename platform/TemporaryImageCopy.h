#pragma once

#include "platform/OpenFolder.h"
#include "platform/PendingFile.h"

#include <QString>

#include <thread>

// A copy of an image file in the temporary folder, made on a thread of its own while the file is
// saved anew, which keeps the file's former content. A pending file (unnamed where the file system
// allows it, so a process that dies leaves nothing behind; otherwise with a unique name), so a
// planted link cannot redirect it and a second running copy of the program cannot mix files. The
// temporary folder is held open from the start, so the copy takes its name in the folder it was
// made in.
class TemporaryImageCopy
{
public:
    // Starts copying source, at once where no thread can be started. Throws ImageIOException
    // code 7 when the copy cannot be created.
    explicit TemporaryImageCopy(const QString& source);
    TemporaryImageCopy(const TemporaryImageCopy&) = delete;
    TemporaryImageCopy& operator=(const TemporaryImageCopy&) = delete;
    // Waits for the copy.
    ~TemporaryImageCopy();

    // Waits for the copy; throws ImageIOException code 7 when it failed.
    void Finish();

    // Waits for the copy and, when it is complete, gives it the name "quillmark_tmp_image.<suffix>"
    // in the temporary folder, replacing an earlier one that is a regular file of this process's
    // user. Anything else of that name (another user's file, a link, a pipe, a folder) stays, and
    // stderr says so. Best effort, throws nothing.
    void LeaveAs(const QString& suffix);

private:
    void Wait();

    OpenFolder folder;
    PendingFile file;
    int source = -1;
    bool copied = false;
    std::thread copying;
};

// Makes every later copy go through a buffer of this process, as the kernel's copy between two
// file systems is refused; for tests.
void CopyThroughBufferForTesting(bool always);
