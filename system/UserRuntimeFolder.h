#pragma once

#include <QString>

// The folder for the files the programs keep for the user while they run (locks, the hand-over
// list, copies of records read where none can be made in memory): $XDG_RUNTIME_DIR when it names a
// folder of the user's own that nobody else may enter, else "<cache>/Quillmark/runtime" below the
// user's cache folder, made with mode 0700 when missing and held to the same rule. Both are taken
// from the environment as EnvironmentFolders takes them (root only in its own folders), and levels
// are made only as MakeFolderPath makes them: only inside folders this process trusts, and nothing
// without a home. Never the root, never a fixed name in a shared folder; empty when neither folder
// is usable.
QString UserRuntimeFolder();
