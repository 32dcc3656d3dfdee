/*
 * Reads symbolic links: one link's raw text, or where a chain of links ends.
 */
#include "system/LinkTarget.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>
#include <vector>

QString LinkTarget(const QString& path)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    // A text that fills the whole buffer may have been cut short, so it counts as unreadable.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    return QFile::decodeName(QByteArray(buffer.data(), static_cast<int>(length)));
}

QString FileBehindLinks(const QString& path)
{
    // As many links as path resolution follows.
    constexpr int MostLinks = 40;
    QFileInfo file(path);
    for (int link = 0; link < MostLinks && file.isSymLink(); ++link)
        file.setFile(file.symLinkTarget());
    // Still a link after 40 steps means a loop or too long a chain.
    return file.isSymLink() ? path : file.filePath();
}
