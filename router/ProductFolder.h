#pragma once

#include "router/ResultCode.h"

#include <QString>

// The settings folder <user data>/Quillmark/<set>/<filter> (set and filter plain names), each
// missing level made (MakeFolderToWriteIn). Failure when the user data folder is unknown, a level
// cannot be made, or the folder is not one this process trusts to write in (a link or a folder of
// another user's on its way).
ResultCode MakeProductFolder(const QString& set, const QString& filter, QString* folder);
