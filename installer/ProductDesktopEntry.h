#pragma once

#include <QString>

#include <functional>

class InstallManifest;
class UninstallResult;

// The standalone program's desktop entry "quillmark-velarix3.desktop" below the system data
// folder, through which photo managers open TIFF and JPEG files with it, and its icon at the sizes
// 16, 32, 48, 64 and 128 of the icon theme.

// The folder of the desktop entries for all users below the system data folder, where the entry
// is written.
QString DesktopEntryFolder();

// Writes the entry for the program and the icons, records them and updates the desktop database,
// calling waiting before the tool and every 50 ms while it runs. Stops at the first file that
// cannot be written or recorded and returns it; empty when every file was.
QString WriteProductDesktopEntry(const QString& programPath, InstallManifest& manifest,
                                 const std::function<void()>& waiting);

// Deletes the entry and each icon when the manifest lists them, adding each that cannot be
// deleted to the result, and updates the desktop database.
void RemoveProductDesktopEntry(const InstallManifest& manifest, UninstallResult& result);
