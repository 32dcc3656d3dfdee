#pragma once

#include "platform/FileIdentity.h"
#include "platform/OpenFolder.h"
#include "platform/PendingFile.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// A new file written beside an existing one and put in its place only when complete. The target's
// symbolic links are followed, so a link stays and the file it points to is replaced; as root only
// the links that a load follows (OpenThroughOwnedLinks). The target's
// folder is held open from the moment the target is judged, and the target is opened, checked, the
// new file made, linked and renamed relative to it, so a folder renamed or swapped for a link
// meanwhile cannot move the result. The target is opened once, when it is judged: what is read of
// it (its former content, its metadata) is read through that descriptor, and the new file is
// written through its own, so no name swapped meanwhile can lead a read or a write elsewhere.
// Failures throw ImageIOException code 7; the target is never touched before Commit.
class FileReplacement
{
public:
    // Opens the target and refuses it when it is not a regular file this process may write, has no
    // write permission bit whoever saves, or is not the expected file (the one loaded or last
    // saved); then creates the new file in the target's folder and removes what killed saves of the
    // target left there (RemoveSaveLeftovers).
    FileReplacement(const QString& target, const std::optional<FileIdentity>& expected);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // A path that opens the target as it was judged ("/proc/self/fd/<descriptor>"), for the
    // libraries that take only paths.
    QString TargetPath() const;
    // The new file, open for writing.
    int NewDescriptor() const { return newFile.Descriptor(); }

    // Syncs the new file to disk, gives it the target's owner and group where the process may and
    // the target's permissions, and renames it over the target, but only while the target's name
    // still holds the expected file. Answers what the target now is.
    FileIdentity Commit();

private:
    FileReplacement(const std::pair<int, QFileInfo>& targetFolder, const std::optional<FileIdentity>& expected);

    OpenFolder folder;
    QString name;
    // Made before the target is opened, so that nothing is left open when the target is refused.
    PendingFile newFile;
    int target = -1;
    std::optional<FileIdentity> expected;
};

// Runs the action in every Commit between the last check of the target and the placing of the new
// file, for tests; an empty action runs nothing. Set only while no save runs.
void SetBeforePlacingPhotoForTesting(std::function<void()> action);
