#pragma once

#include <QString>

// The files that the environment names to the programs (the scripted prompts' script and log). As
// root, such a file is taken where the kernel resolves it, never by its text: the folder part of
// the path is opened as the kernel finds it, the real path read back from that descriptor is held
// to the stricter rule for a named folder (WhyNamedFolderIsNotTrusted) and must still lead to the
// same folder, and the file is opened relative to the descriptor, without following a link nor
// waiting for a pipe's other end, only when it is a regular file: its entry is judged before it is
// opened (a device may act on being opened; a missing one may be made) and again once open. Any
// other user opens the path as it stands.

// Empty when root may take the file that the path names (it need not exist yet); otherwise why not.
// Empty for any other user.
QString WhyEnvironmentFileIsNotTrusted(const QString& path);

// Opens the file with the flags of open(2) (O_CREAT makes a missing one with mode 0666 less the
// umask): the descriptor, closed on exec, or -1 with why set.
int OpenEnvironmentFile(const QString& path, int flags, QString& why);
