#pragma once

#include <QString>

// The folder for the files the programs keep for the user while they run (locks, the hand-over
// list, private copies of records): $XDG_RUNTIME_DIR when it names a folder of the user's own that
// nobody else may enter, else "<cache>/Quillmark/runtime" below the user's cache folder, made with
// mode 0700 when missing and held to the same rule, and only while $HOME is an absolute path and
// the cache folder and "Quillmark" are folders (not links) of the user's own or of root. Never the
// root, never a fixed name in a shared folder; empty when neither folder is usable.
QString UserRuntimeFolder();
