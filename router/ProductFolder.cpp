/*
 * Joins the user data folder, maker name, set and filter with "/" and hands the path to
 * MakeFolderToWriteIn; the out folder is set only on success.
 */
#include "router/ProductFolder.h"

#include "identity/ProductNames.h"
#include "system/Folders.h"

ResultCode MakeProductFolder(const QString& set, const QString& filter, QString* folder)
{
    const QString base = GetUserDataFolder();
    if (base.isEmpty())
        return ResultCode::Failure;
    const QString path = base + '/' + ProductNames::Maker() + '/' + set + '/' + filter;
    if (!MakeFolderToWriteIn(path))
        return ResultCode::Failure;
    *folder = path;
    return ResultCode::Success;
}
