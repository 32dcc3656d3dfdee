/*
 * Builds the per-user path from the folder, the name, a dash, the numeric user id and the suffix.
 */
#include "app/UserRuntimeFile.h"

#include "system/UserRuntimeFolder.h"

#include <unistd.h>

QString UserRuntimeFile(const QString& name, const QString& suffix)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + '/' + name + '-' + QString::number(::getuid()) + suffix;
}
