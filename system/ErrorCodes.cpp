/*
 * Maps a failed system call's errno to the Windows-numbered result codes, and tells which errnos
 * mean a missing file.
 */
#include "system/ErrorCodes.h"

#include <cerrno>

int ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ErrorFileNotFound;
    case ENOTDIR:
        return ErrorPathNotFound;
    case ENOTEMPTY:
        return ErrorDirectoryNotEmpty;
    default:
        return ErrorAccessDenied;
    }
}

bool MeansMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}
