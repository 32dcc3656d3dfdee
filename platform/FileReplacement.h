#pragma once

#include "platform/FileIdentity.h"
#include "platform/OpenFolder.h"
#include "platform/PendingFile.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <optional>

// A new file written beside an existing one and put in its place only when complete. The target's
// symbolic links are followed, so a link stays and the file it points to is replaced. The target's
// folder is held open from the moment the target is judged, and the target is checked, the new
// file made, linked and renamed relative to it, so a folder renamed or swapped for a link
// meanwhile cannot move the result. Failures throw ImageIOException code 7; the target is never
// touched before Commit.
class FileReplacement
{
public:
    // Refuses a target that does not exist or cannot be written, and one without any write
    // permission bit whoever saves, then creates the new file in the target's folder and removes
    // what killed saves of the target left there (RemoveSaveLeftovers).
    explicit FileReplacement(const QString& target);

    // A path of the target that reaches it through the folder held since it was judged.
    QString TargetInFolder() const { return folder.PathOf(name); }
    const QString& NewPath() const { return newFile.Path(); }

    // Syncs the new file to disk, gives it the target's owner and group where the process may and
    // the target's permissions, and renames it over the target, but only while the target is still
    // the expected file. Answers what the target now is.
    FileIdentity Commit(const std::optional<FileIdentity>& expected);

private:
    explicit FileReplacement(const QFileInfo& target);

    OpenFolder folder;
    QString name;
    PendingFile newFile;
};

// Runs the action in every Commit between the last check of the target and the placing of the new
// file, for tests; an empty action runs nothing. Set only while no save runs.
void SetBeforePlacingPhotoForTesting(std::function<void()> action);
