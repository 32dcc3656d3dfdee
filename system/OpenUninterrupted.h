#pragma once

#include <QString>

#include <sys/types.h>

// Opens the path as open(2) does, with the descriptor closed on exec, calling again while a signal
// interrupts the call: the descriptor, or -1 with errno telling why.
int OpenUninterrupted(const QString& path, int flags, mode_t mode = 0);
