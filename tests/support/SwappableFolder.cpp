/*
 * Lets a test swap a folder with a link to a sibling folder in one atomic rename, and run a
 * replacement with that swap made just before the file is placed, then report where the file
 * landed and with what bytes.
 */
#include "tests/support/SwappableFolder.h"

#include "system/ReplacementFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace velarix::test {

namespace {
// Hidden entries count too, so leftover temporary files of a replacement show up.
QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

SwappableFolder::SwappableFolder(const QString& path)
    : path(path)
{
    QDir().mkpath(path);
    QDir().mkpath(Other());
    QFile::link(Other(), path + "-link");
}

SwappableFolder::~SwappableFolder()
{
    Restore();
    QFile::remove(path + "-link");
    QDir(Other()).removeRecursively();
}

QString SwappableFolder::Folder() const
{
    return exchanged ? path + "-link" : path;
}

bool SwappableFolder::Exchange()
{
    // RENAME_EXCHANGE swaps both names at once, so the path never goes missing in between.
    if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                    QFile::encodeName(path + "-link").constData(), RENAME_EXCHANGE) != 0) {
        std::fprintf(stderr, "Cannot exchange the folder %s with its link: %s\n", QFile::encodeName(path).constData(),
                     std::strerror(errno));
        return false;
    }
    // The flag flips only on success, which is what Restore and Folder rely on to know which name
    // the folder has.
    exchanged = !exchanged;
    return true;
}

bool SwappableFolder::Restore()
{
    // The destructor calls this before removing the link, so the removal hits the link and not the
    // folder.
    return !exchanged || Exchange();
}

QStringList SwappableFolder::FolderEntries() const
{
    return EntriesOf(Folder());
}

QStringList SwappableFolder::OtherEntries() const
{
    return EntriesOf(Other());
}

SwappedReplacement ReplaceWhileSwapped(const QString& folderPath, const QString& name, const QByteArray& old,
                                       const std::function<bool(const QString& path)>& replace)
{
    SwappableFolder folder(folderPath);
    QFile file(folder.FilePath(name));
    // A failed write is only reported; the outcome's contents then show it.
    if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
        std::fprintf(stderr, "Cannot write %s\n", QFile::encodeName(file.fileName()).constData());
    file.close();
    SwappedReplacement outcome;
    // The hook fires inside replace, between its judgement of the file and its placing; it is
    // cleared afterwards so later replacements run unswapped.
    SetBeforeReplacingForTesting([&] { outcome.swapped = folder.Exchange(); });
    outcome.replaced = replace(folder.FilePath(name));
    SetBeforeReplacingForTesting({});
    outcome.folderEntries = folder.FolderEntries();
    outcome.otherEntries = folder.OtherEntries();
    // Reading through Folder() rather than the path shows what landed in the folder itself, since
    // the path still leads to the other folder while swapped.
    QFile placed(folder.Folder() + '/' + name);
    if (placed.open(QIODevice::ReadOnly))
        outcome.contents = placed.readAll();
    return outcome;
}

} // namespace velarix::test
