#pragma once

#include <QString>

// A new file written beside an existing one and put in its place only when complete. The target's
// symbolic links are followed, so a link stays and the file it points to is replaced. Failures
// throw ImageIOException code 7; the target is never touched before Commit.
class FileReplacement
{
public:
    // Refuses a target that does not exist or cannot be written, then creates the empty new file
    // (mode 0600) in the target's folder.
    explicit FileReplacement(const QString& target);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Removes the new file unless it was committed.
    ~FileReplacement();

    const QString& TargetPath() const { return target; }
    const QString& NewPath() const { return newPath; }

    // Syncs the new file to disk, gives it the target's permissions and renames it over the target.
    void Commit();

private:
    QString target;
    QString newPath;
    bool committed = false;
};
