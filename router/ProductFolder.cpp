#include "router/ProductFolder.h"

#include "identity/ProductNames.h"
#include "system/Folders.h"

#include <QDir>
#include <QFileInfo>

ResultCode MakeProductFolder(const QString& set, const QString& filter, QString* folder)
{
    QString path = GetUserDataFolder();
    if (path.isEmpty())
        return ResultCode::Failure;
    for (const QString& level : {ProductNames::Maker(), set, filter}) {
        path += '/' + level;
        const QFileInfo entry(path);
        if (!entry.exists() && !entry.isSymLink() && !QDir().mkdir(path))
            return ResultCode::Failure;
    }
    *folder = path;
    return ResultCode::Success;
}
