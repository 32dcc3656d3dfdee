#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace velarix::test {

// A folder of the test's, another folder beside it ("<folder>-other") and a link to that other
// folder ("<folder>-link"). Exchange swaps the folder's name with the link's in one step (renameat2
// with RENAME_EXCHANGE), as the owner of a folder may do while a program saves in it: the folder's
// path then leads to the other folder, and the folder itself goes by the link's name. Dropped, it
// gives the folder its name back and removes the other folder and the link.
class SwappableFolder
{
public:
    // Makes the folder where it is missing.
    explicit SwappableFolder(const QString& path);
    SwappableFolder(const SwappableFolder&) = delete;
    SwappableFolder& operator=(const SwappableFolder&) = delete;
    ~SwappableFolder();

    // The folder's path, which leads to the other folder while the names are exchanged.
    const QString& Path() const { return path; }
    QString FilePath(const QString& name) const { return path + '/' + name; }
    QString Other() const { return path + "-other"; }
    // The folder itself, under whichever name it now has.
    QString Folder() const;
    // Exchanges the names of the folder and the link, and back on the next call; false, said on
    // stderr, when the kernel refused. Safe to call from one thread while no other calls it.
    bool Exchange();
    // Exchanges the names back where they are exchanged.
    bool Restore();
    // The names in the folder itself and in the other folder, hidden ones included, sorted.
    QStringList FolderEntries() const;
    QStringList OtherEntries() const;

private:
    QString path;
    std::atomic<bool> exchanged = false;
};

// What a replacement made while its folder was swapped for a link.
struct SwappedReplacement
{
    // Whether the folder was swapped, and what replace answered.
    bool swapped = false;
    bool replaced = false;
    // The names in the folder itself and in the other folder afterwards.
    QStringList folderEntries;
    QStringList otherEntries;
    // The bytes at the name in the folder itself afterwards.
    QByteArray contents;
};

// Puts a file of that name with the old bytes in the folder (made where missing), then runs replace
// on its path while the folder is swapped for a link to another folder between the judgement of
// the file and its placing (the seam SetBeforeReplacingForTesting).
SwappedReplacement ReplaceWhileSwapped(const QString& folder, const QString& name, const QByteArray& old,
                                       const std::function<bool(const QString& path)>& replace);

} // namespace velarix::test
