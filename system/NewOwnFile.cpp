/*
 * Makes a fresh file by trying the names from nextName in turn.
 */
#include "system/NewOwnFile.h"

#include "system/OpenUninterrupted.h"

#include <cerrno>
#include <fcntl.h>

int MakeNewOwnFile(int folder, const std::function<QByteArray()>& nextName, int access, QByteArray* name, mode_t mode)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray candidate = nextName();
        const int descriptor = OpenUninterruptedIn(folder, candidate, access | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (descriptor >= 0)
            *name = candidate;
        // Only a taken name (EEXIST) leads to another try; any other failure returns at once, with
        // errno as the open left it.
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}
