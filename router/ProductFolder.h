#pragma once

#include "router/ResultCode.h"

#include <QString>

// The settings folder <user data>/Quillmark/<set>/<filter>, each missing level created (anything
// of a level's name, a file too, counts as existing). Failure when the user data folder is unknown
// or a level cannot be made.
ResultCode MakeProductFolder(const QString& set, const QString& filter, QString* folder);
