#include "system/LinkTarget.h"

#include <QFile>

#include <climits>
#include <unistd.h>
#include <vector>

QString LinkTarget(const QString& path)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    return QFile::decodeName(QByteArray(buffer.data(), static_cast<int>(length)));
}
