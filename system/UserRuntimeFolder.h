#pragma once

#include <QString>

// The folder for the files the programs keep for the user while they run (locks, the hand-over
// list, copies of records read where none can be made in memory): $XDG_RUNTIME_DIR when it names a
// folder of the user's own that nobody else may enter, else "<cache>/Quillmark/runtime" below the
// user's cache folder, made with mode 0700 when missing and held to the same rule, and only while
// $HOME is an absolute path and the cache folder and "Quillmark" are folders (not links) of the
// user's own or of root. A missing level is made only as MakeFolderPath makes it: root with another
// user's environment makes nothing in that user's home, and nothing for a missing home. Never the
// root, never a fixed name in a shared folder; empty when neither folder is usable.
QString UserRuntimeFolder();
