#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The record of what the installer placed for a product: every file it wrote and every folder it
// created, appended one line at a time as the installation goes, so that it also holds after a
// cancel, and merged over reinstalls. The uninstall deletes nothing else. It lives beside the
// machine records as "<config>/Quillmark/Quillmark <product>.manifest" (mode 0644).
class InstallManifest
{
public:
    explicit InstallManifest(const QString& productName);

    // The manifest's file.
    QString Path() const;

    // What Load found.
    enum class Reading
    {
        Read,
        Missing,   // nothing at the manifest's path, nor a folder on its way
        Unreadable // there, or not known to be missing, and not read; the reason said on stderr
    };
    // What the install tells the user of a file or folder that it placed but could not record.
    static QString NotRecordedText();

    // Reads the recorded entries.
    Reading Load();

    // Record a file written or a folder created: false when it cannot be recorded (said on stderr).
    [[nodiscard]] bool AddFile(const QString& path);
    [[nodiscard]] bool AddFolder(const QString& path);
    // The files and the folders that AddFile and AddFolder could not record, in the order they came.
    QStringList UnrecordedFiles() const;
    QStringList UnrecordedFolders() const;

    // What CreatePath did.
    enum class Creation
    {
        Done,       // the folder is there, and every level made is recorded
        NotMade,    // a level could not be made, or the folder is not one to write in (MakeFolderToWriteIn)
        NotRecorded // the folder is there, but a level made could not be recorded
    };
    // Creates every missing level of the folder (MakeFolderPath) and records each.
    Creation CreatePath(const QString& path);

    bool ListsFile(const QString& path) const;
    bool ListsFolder(const QString& path) const;
    // True when the manifest lists the folder or an entry directly inside it.
    bool HoldsEntriesIn(const QString& folder) const;
    // The folders the installer created.
    QStringList ListedFolders() const;
    // The files listed below the folder, at any depth.
    QStringList ListedFilesBelow(const QString& folder) const;

    // Writes the file anew with only the entries for which keep holds, replacing it in one step:
    // 0, or 5 when it cannot be written (the file then stays as it was).
    int KeepOnly(const std::function<bool(const QString&)>& keep) const;

    // Deletes the manifest's file: 0, 2 when it is missing, else the code of the failure. The
    // entries read stay known to this object.
    int Remove() const;

private:
    bool Append(char kind, const QString& path);

    QString path;
    QSet<QString> files;
    QSet<QString> folders;
    QStringList unrecordedFiles;
    QStringList unrecordedFolders;
};
