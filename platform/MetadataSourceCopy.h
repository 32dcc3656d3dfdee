#pragma once

#include <QString>

// A private copy of an image file in the temporary folder, read as the metadata source of a save
// while the file itself is being replaced. Created with a unique name (mode 0600), so a planted
// link cannot redirect it and a second running copy of the program cannot mix files.
class MetadataSourceCopy
{
public:
    // Throws ImageIOException code 7 when the file cannot be copied.
    explicit MetadataSourceCopy(const QString& source);
    MetadataSourceCopy(const MetadataSourceCopy&) = delete;
    MetadataSourceCopy& operator=(const MetadataSourceCopy&) = delete;
    // Removes the copy unless it was left under the shared name.
    ~MetadataSourceCopy();

    const QString& Path() const { return path; }

    // Renames the copy to "quillmark_tmp_image.<suffix>" in the temporary folder, replacing an
    // earlier one; best effort.
    void LeaveAs(const QString& suffix);

private:
    QString path;
};
