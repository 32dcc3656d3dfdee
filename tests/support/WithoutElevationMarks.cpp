// Runs its command line without the marks of an elevated start (ClearElevationMarks): root started
// through sudo, pkexec, doas or su then runs it as in a root login, and the programs it runs take the
// project's seams. The screenshot script starts the installer through it.
// Usage: without-elevation-marks PROGRAM [ARGUMENTS...]
#include "system/ElevationMarks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    ClearElevationMarks();
    ::execvp(argv[1], argv + 1);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[1], std::strerror(errno));
    return 127;
}
