#pragma once

#include <QString>

#include <sys/stat.h>

// The one rule by which this process trusts a folder to be out of other users' reach: the folder
// and every folder above it are this user's own (a user other than root) or root's, and a folder of
// root's may be written by nobody else unless it is sticky (as /tmp is: nobody there can rename or
// remove what another owns). A link on the way is held to the same rule and followed, its target
// too. A missing part is trusted where the folder it would be made in is; a folder made there is
// judged again once made (MakeFolderPath), since someone else may have made it first. What cannot
// be looked through (not a folder, a loop of links, a name too long, no right to search) is not
// held against the folder: nothing can be reached there, and its use fails on its own.
//
// The system's own folders (SystemFolders) and the folders above them are judged as the system
// made them, on the way to a path in one of them (or to one of the folders above it): whoever owns
// them and whichever group may write them, they are trusted unless every user may write them. A
// link among them moves the system's folder to its target. So `/`, `/usr`, `/usr/local` and `/etc`
// are judged by this relaxed rule only on the way to a system's folder; on the way to any other
// path (`/usr/local/bin`, `/etc/cron.d`) they are held to the whole rule.

// Empty when this process trusts the folder; otherwise why not, naming the entry that fails.
QString WhyFolderIsNotTrusted(const QString& path);

bool IsTrustedFolder(const QString& path);

// The stricter rule for a folder that root takes from its environment, where another user chose
// the name: the same, except that the folder where the way ends (the named folder, the folder a
// missing part would be made in, or the folder of an entry that cannot be looked through) must be
// writable by nobody else, not even when it is sticky: in a sticky folder that user may have made
// the named folder first, or make it later. A sticky folder still counts above that one. The
// system's own folders are judged as the system made them here too.
QString WhyNamedFolderIsNotTrusted(const QString& path);

// The system's own folder (SystemFolders) that the path is, lies in, or lies on the way to (as a
// folder above it); empty for any other path. The rule judges the way to the path by it.
QString SystemFolderOf(const QString& path);

// True when the status is that of an entry the rule trusts on the way to a folder: one of this
// user's own, or one of root's that nobody else may change (a folder of root's that others may
// write only when it is sticky).
bool IsTrustedEntry(const struct stat& status);
