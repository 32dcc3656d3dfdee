#pragma once

// The start-up of every program. As root, it makes the environment explicit before anything reads
// it, so that Qt's own look-ups (its settings store, its standard and temporary folders) agree with
// the programs' and the programs it starts (the desktop's opener and tools) get the same, and so
// that root with another user's environment (sudo -E) runs as under plain sudo:
// - the folder variables, the seams that move the system's folders and the lists of folders are
//   set to what root takes (SettleRootsFolders);
// - of every other variable it keeps only what plain sudo's reset keeps (the display and the
//   right to reach it, the desktop's names as plain names, the terminal, the locale and the time
//   zone as sudo checks them), the marks of an elevated start (ElevationMarks), and what can
//   neither load nor start code, reach another process nor open a port (Qt's scale where a screen
//   can use it, Qt's platform as xcb or offscreen); no accessibility switch, the addresses of the
//   session bus and the accessibility bus set to one that starts and reaches nothing, so that no
//   library launches a bus or reads one's address through the display, and GTK's accessibility
//   bridge switched off for the GTK programs root starts;
// - the project's seams (the scripted prompts' files, the messaging service's address) stay only
//   in root's own environment, never after an elevated start, and a file only where
//   EnvironmentFile trusts it.
// Says in one line on stderr which variables it replaced, which seams it removed, and which other
// variables it dropped, because they load or start code or failed their check. Does nothing for any
// other user. Called first thing in each program's main, before the application object.
void KeepRootInItsOwnFolders();
