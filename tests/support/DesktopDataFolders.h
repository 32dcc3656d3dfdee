#pragma once

#include <QString>

#include <vector>

namespace velarix::test {

// A desktop session's list of data folders ($XDG_DATA_DIRS) as real sessions give it, with folders
// below a base folder standing for the system's, and the entry that holds the product's all-users
// folder (<entry>/Quillmark/Velarix 3).
struct DesktopDataFolders
{
    const char* name;
    QString list;
    // The entry that holds the product folder, without its closing "/"; empty when none does.
    QString holder;
    // The list's first entry, without its closing "/": the one the programs name when none holds
    // the product folder.
    QString first;
    // The folder below which the entries lie.
    QString base;

    // Makes every entry of the list afresh below the base, and the product folder in the holder;
    // the product folder's path, empty when no entry holds it.
    QString Prepare() const;
};

// GNOME's list (/usr/share/gnome:/usr/local/share/:/usr/share/) with the product folder in its
// third entry; flatpak's, whose exports come first
// (<home>/.local/share/flatpak/exports/share:/var/lib/flatpak/exports/share:/usr/local/share/:/usr/share/),
// with it in its third entry; and GNOME's with no entry holding it.
std::vector<DesktopDataFolders> DesktopDataFolderCases(const QString& base);

} // namespace velarix::test
