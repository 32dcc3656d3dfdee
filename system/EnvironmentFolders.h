#pragma once

#include <QString>
#include <QStringList>

// The folders that the programs take from their environment, under one rule for root. A process
// whose effective user is root takes a folder from its environment (HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR, TMPDIR, QUILLMARK_OPT_DIR,
// QUILLMARK_SYSTEM_DATA_DIR, QUILLMARK_SYSTEM_CONFIG_DIR and each entry of XDG_DATA_DIRS and
// XDG_CONFIG_DIRS) only where the rule of TrustedFolder trusts it: the folder and
// every folder above it are root's and nobody else may write them. Otherwise it takes what plain
// sudo would give it: the home of root's own entry in the password database and the folders below
// it, no runtime folder, /tmp, /opt, and of a list its trusted entries (the system default when
// none is left); and it says once on stderr which folder it took instead and why. So root with
// another user's environment (sudo -E) keeps its records where plain sudo keeps them, and never
// reads, makes, replaces or locks anything in a folder that another user controls. Any other user
// takes its environment as it is.

// The folder one of the variables above names, absolute and clean, or its default: HOME none,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME "<home>/.config", "<home>/.local/share" and
// "<home>/.cache", XDG_RUNTIME_DIR none, TMPDIR "/tmp", QUILLMARK_OPT_DIR "/opt",
// QUILLMARK_SYSTEM_DATA_DIR "/usr/local/share", QUILLMARK_SYSTEM_CONFIG_DIR "/etc/xdg". Empty when
// there is none.
QString EnvironmentFolder(const char* variable);

// The absolute entries of XDG_DATA_DIRS or XDG_CONFIG_DIRS, in order; when there is none, the
// defaults of the XDG base directory rules: "/usr/local/share" and "/usr/share", or "/etc/xdg".
QStringList EnvironmentFolderList(const char* variable);

// As root, sets each of the variables that its environment holds to the folder it takes (or
// removes it where it takes none), so that Qt's own look-ups (its settings store, temporary files)
// and the programs it starts keep to root's folders as well; and removes the variables that name a
// file for the programs (the scripted prompts' script and log) where the file's folder is not one
// the rule trusts, saying so once. Called first thing in each program.
void KeepRootInItsOwnFolders();

// For tests: the home that the password database gives root; empty asks the database again.
void SetRootsHomeForTesting(const QString& home);
