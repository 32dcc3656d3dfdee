#pragma once

#include <QString>

// The deletes of the install and uninstall procedures. The installer runs as root: a plain delete
// keeps a file that has no write permission bit (a read-only file stays, also for root), and only
// folders strictly inside the install roots (InstallRoots) may be deleted as a tree.

// Deletes one file, or the symbolic link itself: 0, or 5 for a file without any write permission
// bit, or the code of the failed unlink.
int DeleteSingleFile(const QString& path);

// Deletes every file directly in an absolute folder whose name matches the wildcard pattern
// (without regard to case; names beginning with "." are skipped), counting each deleted file in
// counter when given. Result: 0 when at least one file was deleted, else the code of the last
// failed delete, else 1168 (no match); 87 for a relative folder.
int DeleteFilesByPattern(const QString& pattern, const QString& folder, int* counter = nullptr);

// In every sub-folder of the folder (not of symbolic links to folders) deletes the files matching
// "*.f1s", "*.png", "*.jpg" and "*.jpeg" and removes the sub-folder when a file was deleted in it
// and it is then empty. Files directly in the folder stay. Returns 0.
int ClearSettingFolders(const QString& folder);

// Deletes a folder with everything in it; a symbolic link, at the top or inside, is removed and
// never followed. Refuses with 161 a relative path and any path that does not lie strictly inside
// an install root, also through symbolic links of its parent folders. An entry that cannot be
// deleted stays with the folders that hold it and is named on stderr. Result: 0, 2 when the folder
// does not exist, else the code of the first failure.
int DeleteFolderTree(const QString& folder);
