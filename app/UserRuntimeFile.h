#pragma once

#include <QString>

// The path of this user's file of the given name in the user's runtime folder (UserRuntimeFolder):
// "<folder>/<name>-<uid><suffix>"; empty when there is no such folder.
QString UserRuntimeFile(const QString& name, const QString& suffix);
