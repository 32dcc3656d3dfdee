/*
 * Builds the $XDG_DATA_DIRS cases the tests run against and lays out their folders on disk.
 * Prepare wipes the case's base, makes every entry of the list below it, and makes the product
 * folder only inside the holder, returning that folder's path or a null string.
 */
#include "tests/support/DesktopDataFolders.h"

#include "identity/ProductNames.h"

#include <QDir>
#include <QStringList>

#include <stdexcept>

namespace velarix::test {

QString DesktopDataFolders::Prepare() const
{
    // Starting empty keeps a product folder left by an earlier case from showing up in the case
    // with no holder; removeRecursively also succeeds when the base is already gone.
    if (!QDir(base).removeRecursively())
        throw std::runtime_error("cannot empty " + base.toStdString());
    // Entries keep the closing "/" real sessions give them, which mkpath takes as the same folder;
    // a folder that already exists counts as made.
    for (const QString& entry : list.split(':')) {
        if (!QDir().mkpath(entry))
            throw std::runtime_error("cannot make " + entry.toStdString());
    }
    // The case with no holder gets no product folder, so the programs must fall back to the list's
    // first entry.
    if (holder.isEmpty())
        return QString();
    const QString product = holder + '/' + ProductNames::Maker() + '/' + ProductNames::Product();
    if (!QDir().mkpath(product))
        throw std::runtime_error("cannot make " + product.toStdString());
    return product;
}

std::vector<DesktopDataFolders> DesktopDataFolderCases(const QString& base)
{
    // The closing slashes stay in the lists, while holder and first drop them, so tests compare
    // against paths without them.
    const QString gnome = base + "/usr/share/gnome:" + base + "/usr/local/share/:" + base + "/usr/share/";
    const QString flatpak = base + "/home/.local/share/flatpak/exports/share:" + base +
                            "/var/lib/flatpak/exports/share:" + base + "/usr/local/share/:" + base + "/usr/share/";
    return {
        {"GNOME, the product folder in the third entry", gnome, base + "/usr/share", base + "/usr/share/gnome", base},
        {"flatpak, the product folder in the third entry", flatpak, base + "/usr/local/share",
         base + "/home/.local/share/flatpak/exports/share", base},
        {"GNOME, no entry holds the product folder", gnome, QString(), base + "/usr/share/gnome", base},
    };
}

} // namespace velarix::test
