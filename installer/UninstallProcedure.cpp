#include "installer/UninstallProcedure.h"

#include "installer/InstallManifest.h"
#include "installer/InstallationKeys.h"
#include "installer/InstalledLocation.h"
#include "installer/ProductDesktopEntry.h"
#include "system/ErrorCodes.h"
#include "system/FileDeletion.h"
#include "system/FileTypeAssociation.h"
#include "system/Registry.h"
#include "system/WholeRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A name that stands for one file-name component and one key name.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains('/') &&
           !name.contains('\\') && !name.contains(QChar(0));
}

// True when something is at the path, also a link that leads nowhere.
bool IsPresent(const QString& path)
{
    struct stat status;
    return ::lstat(Native(path).constData(), &status) == 0;
}

// True for a file (not a link) without any write permission bit, which a plain delete keeps.
bool IsReadOnly(const QString& path)
{
    struct stat status;
    return ::lstat(Native(path).constData(), &status) == 0 && !S_ISLNK(status.st_mode) &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// True when a delete's code leaves nothing to do: done, or nothing there.
bool Succeeded(int code)
{
    return code == 0 || code == ErrorFileNotFound;
}

QString CannotRead(const QString& file)
{
    return file + QStringLiteral(" could not be read");
}

QString CannotChange(const QString& file)
{
    return file + QStringLiteral(" could not be changed");
}

// Deletes a listed file that lies in a real folder of the install, never through a link.
void RemoveListedFile(const QString& file, UninstallResult& result)
{
    if (!IsPresent(file) || !IsRealFolder(QFileInfo(file).path()))
        return;
    if (const int code = DeleteSingleFile(file); !Succeeded(code))
        result.AddUnremoved(file, code);
}

// Deletes a folder the installer placed things in, never through a link: the folder with
// everything in it when the manifest lists it as created, else the files listed below it.
void RemoveInstalledFolder(const QString& folder, const InstallManifest& manifest, UninstallResult& result)
{
    if (!manifest.ListsFolder(folder)) {
        for (const QString& file : manifest.ListedFilesBelow(folder))
            RemoveListedFile(file, result);
        return;
    }
    if (!IsPresent(folder))
        return;
    if (!IsRealFolder(folder)) {
        std::fprintf(stderr, "%s is reached through a link; it stays\n", Native(folder).constData());
        return;
    }
    if (const int code = DeleteFolderTree(folder); !Succeeded(code))
        result.AddUnremoved(folder, code);
}

// Deletes the manual by a plain delete, which keeps it while it is read-only, and empties the
// factory setting folders; then what else the installer placed there. Only in the real folder
// that the manifest lists as created or as holding what the installer placed, never through a
// link.
void RemoveManualAndSettings(const QString& product, const InstallManifest& manifest, UninstallResult& result)
{
    const QString folder = QDir::cleanPath(ProductDataFolder(product));
    if (!IsPresent(folder) || !manifest.HoldsEntriesIn(folder))
        return;
    if (!IsRealFolder(folder)) {
        std::fprintf(stderr, "%s is reached through a link; it stays\n", Native(folder).constData());
        return;
    }
    DeleteFilesByPattern(QStringLiteral("*.pdf"), folder);
    ClearSettingFolders(folder);
    for (const QString& file : manifest.ListedFilesBelow(folder)) {
        const bool readOnlyManual = QFileInfo(file).path() == folder && IsReadOnly(file);
        if (!readOnlyManual)
            RemoveListedFile(file, result);
    }
}

// Deletes the machine records file of the key when the uninstall left it empty (0 bytes).
void RemoveEmptiedRecordsFile(const QString& key, UninstallResult& result)
{
    const QString file = MachineRecordsFile(key);
    const QFileInfo info(file);
    if (info.isFile() && !info.isSymLink() && info.size() == 0 && ::unlink(Native(file).constData()) != 0 &&
        errno != ENOENT)
        result.AddUnremoved(file, ErrorFromErrno(errno));
}

// The products recorded for the router, read once for its two steps; none, with the router's
// folder left for the next run, when its records file cannot be read.
std::optional<QStringList> RouterProducts(UninstallResult& result)
{
    const std::optional<QStringList> values = EnumerateValueNames(RegistryRoot::LocalMachine, SortwickComponentKey);
    if (!values)
        result.AddFailure(CannotRead(MachineRecordsFile(SortwickComponentKey)), ErrorAccessDenied, SortwickFolder());
    return values;
}

// True when no product but this one (nor "Legacy") is recorded for the router.
bool OnlyThisProduct(const QString& product, const QStringList& routerProducts)
{
    return std::all_of(routerProducts.cbegin(), routerProducts.cend(),
                       [&product](const QString& value) { return value == product; });
}

// Deletes the router's folder as the installer placed it when no other product (nor "Legacy")
// is recorded for it, and once the folder is gone the desktop entry that starts it.
void RemoveSortwick(const QString& product, const QStringList& routerProducts, const InstallManifest& manifest,
                    UninstallResult& result)
{
    if (!OnlyThisProduct(product, routerProducts))
        return;
    RemoveInstalledFolder(SortwickFolder(), manifest, result);
    if (!IsPresent(SortwickFolder()) && !FileTypeAssociation::RemoveProgram())
        result.AddFailure(QStringLiteral("The router's desktop entry or its line in %1 could not be removed")
                              .arg(FileTypeAssociation::DefaultApplicationsList()),
                          ErrorAccessDenied);
}

// Takes the product out of the router's shared-component record: its value, or the whole key
// when it was the only one; the records file goes when that left it empty.
void RemoveSharedComponent(const QString& product, const QStringList& routerProducts, UninstallResult& result)
{
    if (routerProducts.contains(product)) {
        const int code = OnlyThisProduct(product, routerProducts)
                             ? DeleteRegistryTree(SortwickComponentKey, QString(), RegistryRoot::LocalMachine)
                             : DeleteRegistryValue(SortwickComponentKey, product, RegistryRoot::LocalMachine);
        if (!Succeeded(code))
            result.AddFailure(CannotChange(MachineRecordsFile(SortwickComponentKey)), code);
    }
    RemoveEmptiedRecordsFile(SortwickComponentKey, result);
}

// True when the manifest lists the file and, links resolved, it lies directly in the folder of
// the desktop entries, named without a ".." component.
bool IsInstalledShortcut(const QString& path, const InstallManifest& manifest)
{
    const QString folder = QDir::cleanPath(DesktopEntryFolder());
    return QDir::isAbsolutePath(path) && !path.split('/').contains(QStringLiteral("..")) && manifest.ListsFile(path) &&
           QFileInfo(QDir::cleanPath(path)).path() == folder && QFileInfo(InstalledLocation(path)).path() == folder;
}

// Deletes the files listed as the product's shortcuts that the installer wrote as desktop entries;
// any other is named and stays.
void RemoveShortcuts(const QString& product, const InstallManifest& manifest, UninstallResult& result)
{
    const QString key = ProductInstallationKey(product) + QStringLiteral("\\shortcuts");
    const std::optional<QStringList> names = EnumerateValueNames(RegistryRoot::CurrentUser, key);
    if (!names) {
        result.AddFailure(CannotRead(UserRecordsFile(key)), ErrorAccessDenied, DesktopEntryFolder());
        return;
    }
    for (const QString& name : *names) {
        const std::optional<QString> path = ReadRegistryValue(RegistryRoot::CurrentUser, key, name);
        if (!path) {
            result.AddFailure(CannotRead(UserRecordsFile(key)), ErrorAccessDenied, DesktopEntryFolder());
            return;
        }
        if (!IsInstalledShortcut(*path, manifest)) {
            std::fprintf(stderr, "The shortcut %s is not a desktop entry the installer wrote; it stays\n",
                         Native(*path).constData());
            continue;
        }
        if (const int code = DeleteSingleFile(*path); !Succeeded(code))
            result.AddUnremoved(*path, code);
    }
}

void RemoveUninstallEntry(const QString& product, UninstallResult& result)
{
    const int code = DeleteRegistryTree(UninstallKey, UninstallEntryName(product), RegistryRoot::LocalMachine);
    if (!Succeeded(code))
        result.AddFailure(CannotChange(MachineRecordsFile(UninstallKey)), code);
    RemoveEmptiedRecordsFile(UninstallKey, result);
}

// Removes the folders the installer created that are empty now, inner ones first; a folder
// reached through a link stays, and so does one that still holds something.
void RemoveEmptyFolders(const InstallManifest& manifest, UninstallResult& result)
{
    QStringList folders = manifest.ListedFolders();
    std::sort(folders.begin(), folders.end(), std::greater<>());
    for (const QString& folder : folders) {
        if (IsRealFolder(folder) && ::rmdir(Native(folder).constData()) != 0 && errno != ENOTEMPTY && errno != EEXIST &&
            errno != ENOENT)
            result.AddUnremoved(folder, ErrorFromErrno(errno));
    }
}

// The first records file that the uninstall goes by or changes and that cannot be read, empty when
// each can: the product's user records, the router's and the uninstall entries' machine records
// and the machine's default applications. Without them it can neither tell what to remove nor
// change them once it began.
QString FirstUnreadableRecordsFile(const QString& product)
{
    const QString shortcuts = ProductInstallationKey(product) + QStringLiteral("\\shortcuts");
    if (!EnumerateValueNames(RegistryRoot::CurrentUser, shortcuts))
        return UserRecordsFile(shortcuts);
    for (const QString& key : {SortwickComponentKey, UninstallKey}) {
        if (!EnumerateValueNames(RegistryRoot::LocalMachine, key))
            return MachineRecordsFile(key);
    }
    const QString defaults = FileTypeAssociation::DefaultApplicationsList();
    QByteArray contents;
    if (const int error = ReadWholeRegularFile(defaults, &contents); error != 0 && !MeansMissing(error))
        return defaults;
    return QString();
}

// Deletes the standalone program's folder, which holds the uninstaller too, as the installer
// placed it; its record stays.
void RemoveStandalone(const QString& product, const InstallManifest& manifest, UninstallResult& result)
{
    RemoveInstalledFolder(ProductProgramFolder(product), manifest, result);
}

// Deletes the uninstall entry and then, with the standalone program, the uninstaller only when
// everything before went; else both are left, so that the next run can be started as this one.
void RemoveUninstaller(const QString& product, const InstallManifest& manifest, UninstallResult& result)
{
    if (result.GetOutcome() == UninstallResult::Outcome::Removed)
        RemoveUninstallEntry(product, result);
    if (result.GetOutcome() == UninstallResult::Outcome::Removed)
        RemoveStandalone(product, manifest, result);
    else
        result.AddLeft(ProductProgramFolder(product));
}

// Deletes the manifest once everything is removed. Otherwise it keeps listing every entry that is
// still there, also what this run did not reach, so that the next run finishes the job.
void UpdateManifest(const InstallManifest& manifest, UninstallResult& result)
{
    if (result.GetOutcome() == UninstallResult::Outcome::Removed) {
        if (const int code = manifest.Remove(); !Succeeded(code))
            result.AddUnremoved(manifest.Path(), code);
        return;
    }
    if (const int code = manifest.KeepOnly(IsPresent); code != 0)
        result.AddFailure(CannotChange(manifest.Path()), code);
}

// True when the uninstall entry is still recorded and the uninstaller that it starts is still
// there, so that the uninstall can be run again as this run was.
bool CanRunAgain(const QString& product)
{
    const std::optional<QString> command =
        ReadRegistryValue(RegistryRoot::LocalMachine, UninstallKey + '\\' + UninstallEntryName(product),
                          QStringLiteral("UninstallString"));
    return command && command->startsWith('"') && QFileInfo(command->section('"', 1, 1)).isFile();
}

// After a failure: when the uninstall cannot be run again, what is left, the manifest included,
// is to be removed by hand.
void SayHowToFinish(const QString& product, const InstallManifest& manifest, UninstallResult& result)
{
    if (result.GetOutcome() != UninstallResult::Outcome::PartlyRemoved || CanRunAgain(product))
        return;
    if (IsPresent(manifest.Path()))
        result.AddLeft(manifest.Path());
    result.SetCannotRunAgain();
}

} // namespace

UninstallResult UninstallProduct(const QString& productName)
{
    InstallManifest manifest(productName);
    const InstallManifest::Reading manifestRead =
        IsPlainName(productName) ? manifest.Load() : InstallManifest::Reading::Missing;
    if (manifestRead == InstallManifest::Reading::Missing) {
        std::fprintf(stderr, "%s is not installed\n", productName.toLocal8Bit().constData());
        return UninstallResult::NotInstalled();
    }
    const QString unreadable = manifestRead == InstallManifest::Reading::Unreadable
                                   ? manifest.Path()
                                   : FirstUnreadableRecordsFile(productName);
    if (!unreadable.isEmpty()) {
        std::fprintf(stderr, "Reading %s: error %d; nothing is removed\n", Native(unreadable).constData(),
                     ErrorAccessDenied);
        return UninstallResult::Unreadable(unreadable);
    }
    UninstallResult result;
    RemoveManualAndSettings(productName, manifest, result);
    if (const std::optional<QStringList> routerProducts = RouterProducts(result)) {
        RemoveSortwick(productName, *routerProducts, manifest, result);
        RemoveSharedComponent(productName, *routerProducts, result);
    }
    RemoveProductDesktopEntry(manifest, result);
    RemoveShortcuts(productName, manifest, result);
    RemoveUninstaller(productName, manifest, result);
    RemoveEmptyFolders(manifest, result);
    UpdateManifest(manifest, result);
    SayHowToFinish(productName, manifest, result);
    return result;
}
