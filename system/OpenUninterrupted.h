#pragma once

#include <QString>

#include <sys/types.h>

// Opens the path as open(2) does, with the descriptor closed on exec, calling again while a signal
// interrupts the call: the descriptor, or -1 with errno telling why.
int OpenUninterrupted(const QString& path, int flags, mode_t mode = 0);

// The same for a name relative to an open folder, as openat(2) opens it.
int OpenUninterruptedIn(int folder, const QByteArray& name, int flags, mode_t mode = 0);
