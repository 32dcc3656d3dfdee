#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The folders that the program, the router, the installer and the uninstaller share.

// The folders below are taken from the environment under the rule of EnvironmentFolders: root
// takes only folders that other users cannot change.

// The all-users data folder: the first absolute entry of $XDG_DATA_DIRS, /usr/local/share when
// there is none. Never created.
QString GetCommonDataFolder();

// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share (only absolute paths count),
// created when missing; empty when it can be neither found nor created.
QString GetUserDataFolder();

// Makes the folder, and the folders missing above it, each only inside a folder that this process
// trusts (TrustedFolder: never inside another user's folder, and as root only in root's own), and
// never the folder that $HOME names. Each folder made is judged again through its descriptor, so
// that one someone else made first is not taken. The last level gets the mode (less the umask; as
// root also less the others' and the group's right to write). True when the path is a folder
// afterwards, made or not.
bool MakeFolderPath(const QString& path, mode_t mode = 0777);

// The machine's configuration folder: the first absolute entry of $XDG_CONFIG_DIRS, /etc/xdg
// when there is none. Never created.
QString GetMachineConfigFolder();

// The one program folder: $QUILLMARK_OPT_DIR when it is absolute, else /opt. Both names give it;
// the native one is empty where the system pretends to be 32-bit (SetWindows64BitForTesting).
QString GetProgramFilesFolder();
QString GetNativeProgramFilesFolder();

// GetCommonDataFolder and GetUserDataFolder under the installer's names.
QString GetCommonAppDataFolder();
QString GetAppDataFolder();

// The temporary folder ($TMPDIR, else /tmp), ending in "/".
QString GetTempFolder();

// True: this build is 64-bit. Tests may pretend otherwise to reach the callers' 32-bit branches.
bool IsWindows64Bit();
void SetWindows64BitForTesting(bool is64Bit);

// The maker's folders below the program folder and the all-users data folder: everything the
// installer places lies inside them, and nothing else may be deleted as a tree.
QStringList InstallRoots();

// True when this process may create and write both install roots: the nearest existing folder
// of each is a folder it may write and enter (root, or folders of a test).
bool CanChangeSystemFolders();
