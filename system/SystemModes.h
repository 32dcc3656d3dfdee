#pragma once

#include <sys/types.h>

// The modes of what root places in the system's folders (GetsSystemsModes), given whatever the
// umask, as the system's package tools give them: everyone may read, only the owner may change.
// The build reads the installer's payload modes from here (cmake/VelarixPayloads.cmake), so each
// stays on one line of the form "constexpr mode_t Name = 0NNN;".

// A folder: everyone may list and enter it.
constexpr mode_t SystemsFolderMode = 0755;
// A program: everyone may read and run it.
constexpr mode_t SystemsProgramMode = 0755;
// Any other file: everyone may read it.
constexpr mode_t SystemsFileMode = 0644;
// A file kept read-only on purpose (the manual): everyone may read it, nobody may write it.
constexpr mode_t SystemsReadOnlyFileMode = 0444;
