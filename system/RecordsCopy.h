#pragma once

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// A private copy of a records file's contents, read and changed through QSettings, which parses
// and writes only files, so the values are QSettings' own and a changed copy holds QSettings' own
// bytes. A copy to read is a file in memory and needs no folder; one to read where no file in
// memory can be made lies in the user's runtime folder. A copy to change lies beside the records
// file that it is to replace, so that it needs the rights of that replace and no folder of its own.
// A copy in a folder is a file of a new name made there by this process (never one that was there,
// nor through a link) that only its owner may read, and it is gone with the copy; one that a killed
// change left behind is removed by a later change (RemoveEndedRecordsCopies).
// QSettings keeps what it read of a file for later objects on the same name and reads the file
// again only when its size or time differ; every copy therefore gets a name (in a folder) or a
// modification time (in memory, where names come back with descriptor numbers) that no earlier
// copy of this process had, so nothing kept from another file or version stands in for its
// contents.
class RecordsCopy
{
public:
    enum class Use
    {
        Read,
        Change
    };

    // The copy of the records file at the path as it is now, its contents empty when it is missing
    // (only when it or a folder on its path is not there): one to read in memory where it can be
    // made there, else in the user's runtime folder (UserRuntimeFolder); one to change in the
    // file's own folder. None, the file and the reason said on stderr, when the file cannot be read
    // or no copy of it made.
    static std::unique_ptr<RecordsCopy> OfFile(const QString& path, Use use);

    // The copy of the given contents to read only (its changes cannot be written); none when it
    // cannot be made or QSettings cannot open it by name (memfd_create refused, no /proc, no
    // descriptor left).
    static std::unique_ptr<RecordsCopy> InMemory(const QByteArray& contents);

    // The copy of the given contents to change, in the given folder; none when the folder is empty
    // or the copy cannot be made and written there or opened by QSettings.
    static std::unique_ptr<RecordsCopy> InFolder(const QByteArray& contents, const QString& folder);

    // For tests: the folder that stands for /proc/self/fd, where the process sees a file in memory
    // by its descriptor number; a missing one makes every copy in memory fail as without /proc.
    static void SetDescriptorFolder(const QString& folder);

    ~RecordsCopy();
    RecordsCopy(const RecordsCopy&) = delete;
    RecordsCopy& operator=(const RecordsCopy&) = delete;

    QSettings& Settings();

    // Writes the changes out and returns the copy's whole contents; none when that fails or the
    // contents could not be read as records.
    std::optional<QByteArray> Contents();

private:
    RecordsCopy() = default;

    // Lets QSettings read the copy by its name; none when QSettings cannot open the file there.
    static std::unique_ptr<RecordsCopy> Opened(std::unique_ptr<RecordsCopy> copy, const QString& name);

    // The file in memory. Declared before the settings, which must let go of it first.
    std::unique_ptr<QFile> file;
    // The name of the copy in a folder, removed once the settings let go of it.
    QString folderCopyName;
    std::unique_ptr<QSettings> settings;
};
