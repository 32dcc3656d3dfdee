#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The folders that the program, the router, the installer and the uninstaller share.

// The folders below are taken from the environment under the rule of EnvironmentFolders: root
// takes only folders that other users cannot change.

// The all-users data folder that the programs read the product's files from (factory settings,
// manual, translations), looked up as the XDG base directory rules look data files up: the first
// entry of $XDG_DATA_DIRS (/usr/local/share:/usr/share when it has none) that holds the product
// folder <entry>/Quillmark/Velarix 3, so that a desktop whose list starts with folders of its own
// finds what the install placed; the first entry when none holds it. Never created. Empty only as
// root, where every entry, the defaults too, is one that another user may write.
QString GetCommonDataFolder();

// The system's data and configuration folders, where the install, the uninstall, the router's
// type registration and the machine records write whatever the session's XDG lists say, so that
// sudo and sudo -E change the same places: $QUILLMARK_SYSTEM_DATA_DIR and
// $QUILLMARK_SYSTEM_CONFIG_DIR when absolute (taken by root only in its own environment and where
// EnvironmentFolders trusts them: the tests' temporary system folders), else /usr/local/share and
// /etc/xdg, which every desktop's lists hold (SystemFolders). Never empty, never created.
QString GetSystemDataFolder();
QString GetSystemConfigFolder();

// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share (only absolute paths count),
// created when missing; empty when it can be neither found nor created.
QString GetUserDataFolder();

// Makes the folder, and the folders missing above it, each only inside a folder that this process
// trusts (TrustedFolder: never inside another user's folder, and as root only in root's own), and
// never the folder that $HOME names. Each folder made is judged again through its descriptor, so
// that one someone else made first is not taken. The last level gets the mode, the others 0777
// (less the umask; as root also less the others' and the group's right to write, and where the
// system's modes hold, GetsSystemsModes, less only that: 0755 whatever the umask). True when the
// path is a folder afterwards, made or not.
bool MakeFolderPath(const QString& path, mode_t mode = 0777);

// True when this process is root and the path is one of the system's own folders (SystemFolders),
// lies in one or on the way to one (SystemFolderOf). What root makes there is everyone's to read
// whatever the umask (sudo only adds 022 to the user's), as the system's package tools make it:
// folders and programs 0755, other files 0644, less what is taken away on purpose (the read-only
// manual). Elsewhere (root's home, cache and runtime folder) the umask holds.
bool GetsSystemsModes(const QString& path);

// The folder a writer puts its files in: makes its missing levels (MakeFolderPath) and is true when
// it is a folder afterwards that this process trusts the whole way down (TrustedFolder), so that
// nothing written there lands, through a link or a folder of another user's on its way, where
// another user chose.
bool MakeFolderToWriteIn(const QString& path, mode_t mode = 0777);

// The one program folder: $QUILLMARK_OPT_DIR when it is absolute (taken by root as the two above),
// else /opt. Never empty. Both names give it;
// the native one is empty where the system pretends to be 32-bit (SetWindows64BitForTesting).
QString GetProgramFilesFolder();
QString GetNativeProgramFilesFolder();

// GetSystemDataFolder and GetUserDataFolder under the installer's names.
QString GetCommonAppDataFolder();
QString GetAppDataFolder();

// The temporary folder ($TMPDIR, else /tmp), ending in "/".
QString GetTempFolder();

// True: this build is 64-bit. Tests may pretend otherwise to reach the callers' 32-bit branches.
bool IsWindows64Bit();
void SetWindows64BitForTesting(bool is64Bit);

// The maker's folders below the program folder and the system data folder: everything the
// installer places lies inside them, and nothing else may be deleted as a tree.
QStringList InstallRoots();

// Empty when the program folder and the system's data and configuration folders are safe to write
// in (TrustedFolder: the system's own ones unless every user may write them); otherwise the text
// of the box that stops the install, the uninstall and the type registration before anything is
// placed, naming the folder.
QString WhySystemFoldersAreUnsafe();

// True when this process may create and write both install roots: the nearest existing folder
// of each is a folder it may write and enter (root, or folders of a test).
bool CanChangeSystemFolders();
