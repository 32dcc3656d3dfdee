#pragma once

#include <QString>
#include <QStringList>

// The folders that the programs take from their environment, under one rule for root. A process
// whose effective user is root takes a folder from its environment (HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR, TMPDIR, the seams
// QUILLMARK_OPT_DIR, QUILLMARK_SYSTEM_DATA_DIR and QUILLMARK_SYSTEM_CONFIG_DIR, and each entry of
// XDG_DATA_DIRS and XDG_CONFIG_DIRS) only where the stricter rule of TrustedFolder for a named
// folder trusts it: the folder and every folder above it are root's and nobody else may write them,
// a sticky folder counting only above the named one, and a missing folder only where the folder it
// would be made in is such a folder. Otherwise it takes what plain sudo would give it: the home of
// root's own entry in the password database and the folders below it, no runtime folder, /tmp, the
// seams' fixed folders, and of a list its trusted entries (the system default when none is left);
// and it says once on stderr which folder it took instead and why. So root with another user's
// environment (sudo -E) keeps its records where plain sudo keeps them, and never reads, makes,
// replaces or locks anything in a folder that another user controls. Any other user takes its
// environment as it is.

// The folder one of the variables above names, absolute and clean, or its default: HOME none,
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME "<home>/.config",
// "<home>/.local/share", "<home>/.cache" and "<home>/.local/state", XDG_RUNTIME_DIR none, TMPDIR
// "/tmp", QUILLMARK_OPT_DIR "/opt", QUILLMARK_SYSTEM_DATA_DIR "/usr/local/share",
// QUILLMARK_SYSTEM_CONFIG_DIR "/etc/xdg". Empty when there is none.
QString EnvironmentFolder(const char* variable);

// The absolute entries of XDG_DATA_DIRS or XDG_CONFIG_DIRS, in order; when there is none, the
// defaults of the XDG base directory rules: "/usr/local/share" and "/usr/share", or "/etc/xdg".
QStringList EnvironmentFolderList(const char* variable);

// As root, makes the environment explicit before anything reads it, so that Qt's own look-ups (its
// settings store, its standard and temporary folders) agree with the programs' and the programs it
// starts (the desktop's opener and tools) get the same: sets each folder variable, whether it was
// set or not, to the folder root takes (removes it where root takes none, as the runtime folder
// without a trusted one); keeps a seam only where it is trusted; keeps of XDG_DATA_DIRS,
// XDG_CONFIG_DIRS and PATH only the trusted entries, and removes a list with none left, so that its
// default applies; removes the variables that name a file for the programs (the scripted prompts'
// script and log) where EnvironmentFile does not trust it; and drops every other variable but a
// named few (display, language, terminal, Qt's platform and scale, accessibility and session buses,
// the tests' seams), among them every one through which Qt, GLib/GTK or the dynamic loader load
// code. Says in one line on stderr which variables it replaced and removed, and which of those that
// load code it dropped. Does nothing for any other user. Called first thing in each program.
void KeepRootInItsOwnFolders();

// For tests: the home that the password database gives root; empty asks the database again.
void SetRootsHomeForTesting(const QString& home);
