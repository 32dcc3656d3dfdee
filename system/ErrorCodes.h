#pragma once

// The result codes of the records store, the deletes and the resource readers: 0 for success,
// otherwise the number that the same failure has on Windows, which the installer's callers test for.

constexpr int ErrorFileNotFound = 2;
constexpr int ErrorPathNotFound = 3;
constexpr int ErrorAccessDenied = 5;
constexpr int ErrorInvalidParameter = 87;
constexpr int ErrorDirectoryNotEmpty = 145;
constexpr int ErrorBadPathname = 161;
constexpr int ErrorNotFound = 1168;
constexpr int ErrorResourceDataNotFound = 1812;
constexpr int ErrorResourceNameNotFound = 1814;

// The code for a failed system call's errno: missing entries, missing folders and folders that are
// not empty keep their meaning, every other failure counts as access denied.
int ErrorFromErrno(int error);

// True when a failed look-up's errno says that the file is not there (it or a folder on its path
// is missing); any other failure (no right to search a folder, a loop of links, a name too long)
// says nothing of the file, which then cannot be read.
bool MeansMissing(int error);
