#pragma once

#include <QByteArray>
#include <QSettings>
#include <QTemporaryFile>

#include <memory>
#include <optional>

// A private copy of a records file's contents in the temporary folder, read and changed through
// QSettings. QSettings keeps what it read of a file for later objects on the same name and reads
// the file again only when its size or time differ; every copy therefore gets a name that no
// earlier copy of this process had, so nothing kept from another file or version stands in for
// the copy's contents.
class RecordsCopy
{
public:
    // The copy of the given contents; none when it cannot be written.
    static std::unique_ptr<RecordsCopy> Make(const QByteArray& contents);

    RecordsCopy(const RecordsCopy&) = delete;
    RecordsCopy& operator=(const RecordsCopy&) = delete;

    QSettings& Settings();

    // Writes the changes out and returns the copy's whole contents; none when that fails or the
    // contents could not be read as records.
    std::optional<QByteArray> Contents();

private:
    RecordsCopy() = default;

    QTemporaryFile file;
    std::unique_ptr<QSettings> settings;
};
