#pragma once

#include <QString>
#include <QStringList>

// The folders that the programs take from their environment: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR, TMPDIR, the lists XDG_DATA_DIRS and
// XDG_CONFIG_DIRS, and the project's seams QUILLMARK_OPT_DIR, QUILLMARK_SYSTEM_DATA_DIR and
// QUILLMARK_SYSTEM_CONFIG_DIR, which move the system's folders for the tests. A user other than
// root takes them as they stand. Root takes them under one of two rules:
// - Started by another user with her environment (ElevationMarks: sudo, pkexec, doas or su), root
//   takes none of the single folders from it: its home is the home of root's entry in the password
//   database, the XDG folders lie below that home, the temporary folder is /tmp and there is no
//   runtime folder, as under plain sudo. The seams are not taken.
// - In its own environment (a root login, CI), root takes a single folder or a seam only where the
//   stricter rule of TrustedFolder for a named folder trusts it: the folder and every folder above
//   it are root's and nobody else may write them, a sticky folder counting only above the named
//   one, and a missing folder only where the folder it would be made in is such a folder; otherwise
//   it takes root's own as above, and the system's own folder in place of a seam.
// Either way, root keeps of a list only the entries that rule trusts, and judges the list's
// defaults alike when none is left (or the list is unset). Root says once on stderr which folder it did not take, why,
// and what it took instead. So root with another user's environment keeps its records where plain
// sudo keeps them, and never reads, makes, replaces or locks anything in a folder that another
// user controls.
//
// Once the start-up has settled root's folders and lists (SettleRootsFolders), a look-up reads them
// back from the environment, judging nothing again, as long as it still holds what the start-up set.

// The folder one of the variables above names, absolute and clean, or its default: HOME none,
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME "<home>/.config",
// "<home>/.local/share", "<home>/.cache" and "<home>/.local/state", XDG_RUNTIME_DIR none, TMPDIR
// "/tmp", and the seams the system's own folders (SystemFolders), never empty. Empty when there is
// none.
QString EnvironmentFolder(const char* variable);

// The absolute entries of XDG_DATA_DIRS or XDG_CONFIG_DIRS, in order; when there is none, the
// defaults of the XDG base directory rules: "/usr/local/share" and "/usr/share", or "/etc/xdg".
// As root, only the entries the rule trusts: empty when none of these is left.
QStringList EnvironmentFolderList(const char* variable);

// True for the variables whose folders root answers itself: the folder variables, the seams, the
// lists of folders and PATH.
bool IsFolderVariable(const QString& name);

// The start-up's part, as root: sets each folder variable, whether it was set or not, to the
// folder root takes (removes it where root takes none, as the runtime folder without a trusted
// one); keeps a seam only where it is taken; sets XDG_DATA_DIRS and XDG_CONFIG_DIRS, whether they
// were set or not, to their trusted entries, or to their trusted defaults when none is left, so that
// Qt's look-ups and every program root starts see the list root reads, and to "/dev/null", which
// names no folder that a user could make, where not even a default is left (unset, Qt would take
// its defaults unjudged); keeps of PATH only the trusted entries, and removes it where none is
// left. Says on stderr, as the look-ups do, each entry of XDG_DATA_DIRS and XDG_CONFIG_DIRS it did
// not take and why. Adds the names it changed to
// replaced and removed, and records what it set for the look-ups above.
void SettleRootsFolders(QStringList& replaced, QStringList& removed);

// For tests: the home that the password database gives root; empty asks the database again.
void SetRootsHomeForTesting(const QString& home);
