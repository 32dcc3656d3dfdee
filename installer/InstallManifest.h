#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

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
    // Reads the recorded entries.
    Reading Load();

    void AddFile(const QString& path);
    void AddFolder(const QString& path);

    // Creates every missing level of the folder and records each; true when it exists afterwards.
    bool CreatePath(const QString& path);

    bool ListsFile(const QString& path) const;
    bool ListsFolder(const QString& path) const;
    // True when the manifest lists the folder or an entry directly inside it.
    bool HoldsEntriesIn(const QString& folder) const;
    // The folders the installer created.
    QStringList ListedFolders() const;

    // Deletes the manifest's file; the entries read stay known to this object.
    void Remove() const;

private:
    void Append(char kind, const QString& path);

    QString path;
    QSet<QString> files;
    QSet<QString> folders;
};
