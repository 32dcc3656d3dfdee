#pragma once

#include "platform/PendingFile.h"

#include <QString>

// A private copy of an image file in the temporary folder, read as the metadata source of a save
// while the file itself is being replaced. A pending file (unnamed where the file system allows
// it, so a process that dies leaves nothing behind; otherwise with a unique name), so a planted
// link cannot redirect it and a second running copy of the program cannot mix files.
class MetadataSourceCopy
{
public:
    // Throws ImageIOException code 7 when the file cannot be copied.
    explicit MetadataSourceCopy(const QString& source);

    const QString& Path() const { return file.Path(); }

    // Gives the copy the name "quillmark_tmp_image.<suffix>" in the temporary folder, replacing an
    // earlier one; best effort.
    void LeaveAs(const QString& suffix);

private:
    PendingFile file;
};
