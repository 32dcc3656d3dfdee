#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>

// A whole file replaced by rename: the new contents go into a hidden file of a new name beside the
// target (".<name>.new-<random hexadecimal digits>", the target's name cut short where the whole
// would not fit the folder's limit), which takes the target's name only once it is complete and on
// the disk. The target's
// folder is held open from the moment the target is judged (Open) until the rename: the target is
// examined and the new file made, linked and renamed relative to it by bare names, so a folder
// renamed or swapped for a link meanwhile cannot move the result. The entry at the path is replaced
// as it is, a link included, never written through. A new file that has not taken its place is
// removed when this is dropped.
class ReplacementFile
{
public:
    // The permissions the new file is made with.
    enum class NewFileMode
    {
        // 0600 less the umask: nobody else may open it while it is written; the caller gives the
        // final mode.
        OwnerOnly,
        // 0666 less the umask, the mode a new file gets.
        Default,
        // The target's permission bits exactly, whatever the umask, where it is a regular file;
        // else 0666 less the umask.
        LikeTarget,
    };

    explicit ReplacementFile(const QString& path);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Holds the target's folder open and makes the new file in it: 0, or the errno of the failure
    // (nothing is made then).
    int Open(NewFileMode mode = NewFileMode::OwnerOnly);
    // The new file, open for writing once Open succeeded.
    int Descriptor() const { return descriptor; }
    // The status of the target relative to the held folder, a link at its name followed only where
    // asked: 0, or the errno of the failure (ENOENT where nothing has the name).
    int TargetStatus(struct stat* status, bool followLink = false) const;
    // False when the target is there and this process may not write it, as an editor refuses to
    // replace a read-only file; true where nothing has the name.
    bool TargetWritable() const;
    // Writes all the bytes to the new file: 0, or the errno of the failure.
    int Write(const QByteArray& contents);
    // Writes the new file's contents to the disk: 0, or the errno of the failure. Commit syncs
    // only a file that this has not synced.
    int Sync();
    // Syncs the new file to the disk unless Sync did, closes it and renames it over the target
    // (renameat2(2) with the flags, RENAME_NOREPLACE to keep an existing target): 0, or the errno
    // of the failure. Before the rename nothing is left of the new file and the target stays as it
    // was.
    int Commit(unsigned renameFlags = 0);
    // Writes the folder's entries to the disk, so that the rename outlasts a power loss: 0, or the
    // errno of the failure (the folder cannot be read, for one).
    int SyncFolder() const;

private:
    QString path;
    QByteArray name;
    QByteArray newName;
    int folder = -1;
    int descriptor = -1;
    bool synced = false;
};

// Runs the action in every Commit between the judgement of the target and the rename, for tests;
// an empty action runs nothing. Set only while no replacement runs.
void SetBeforeReplacingForTesting(std::function<void()> action);
