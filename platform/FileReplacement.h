#pragma once

#include "platform/FileIdentity.h"
#include "platform/PendingFile.h"

#include <QString>

#include <optional>

// A new file written beside an existing one and put in its place only when complete. The target's
// symbolic links are followed, so a link stays and the file it points to is replaced. Failures
// throw ImageIOException code 7; the target is never touched before Commit.
class FileReplacement
{
public:
    // Refuses a target that does not exist or cannot be written, and one without any write
    // permission bit whoever saves, then creates the new file in the target's folder and removes
    // what killed saves of the target left there (RemoveSaveLeftovers).
    explicit FileReplacement(const QString& target);

    const QString& TargetPath() const { return target; }
    const QString& NewPath() const { return newFile.Path(); }

    // Syncs the new file to disk, gives it the target's owner and group where the process may and
    // the target's permissions, and renames it over the target, but only while the target is still
    // the expected file. Answers what the target now is.
    FileIdentity Commit(const std::optional<FileIdentity>& expected);

private:
    QString target;
    PendingFile newFile;
};
