#include "installer/ProductDesktopEntry.h"

#include "identity/ProductNames.h"
#include "installer/InstallManifest.h"
#include "installer/UninstallResult.h"
#include "system/DesktopEntryValues.h"
#include "system/DesktopTool.h"
#include "system/ErrorCodes.h"
#include "system/FileDeletion.h"
#include "system/Folders.h"
#include "system/Resources.h"
#include "system/SystemModes.h"
#include "system/WholeRegularFile.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

const QString ProgramIcon = QStringLiteral("quillmark-velarix3");
// The sizes at which the product icon is drawn and installed.
constexpr int IconSizes[] = {16, 32, 48, 64, 128};

QString EntryPath()
{
    return DesktopEntryFolder() + QStringLiteral("/quillmark-velarix3.desktop");
}

QString IconPath(int size)
{
    return GetSystemDataFolder() + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + ProgramIcon +
           QStringLiteral(".png");
}

QString EntryText(const QString& programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=Give photos the look of color or black and white film\n"
                          "Keywords=photo;film;grain;black and white;toning;vignette;halation;\n"
                          "Exec=%2 %F\n"
                          "Icon=%3\n"
                          "MimeType=image/tiff;image/jpeg;\n"
                          "Categories=Graphics;Photography;\n")
        .arg(ProductNames::MakerAndProduct(), EscapedValue(QuotedExecArgument(programPath)), ProgramIcon);
}

// Writes the file with mode 0644, replacing whatever stands at its name without writing through
// it, and records it and the folders created for it; false when it cannot be written or recorded.
bool WritePublicFile(const QString& path, const QByteArray& bytes, InstallManifest& manifest)
{
    if (manifest.CreatePath(QFileInfo(path).path()) != InstallManifest::Creation::Done)
        return false;
    return ReplaceWholeRegularFile(path, bytes, SystemsFileMode) == 0 && manifest.AddFile(path);
}

// The product icon drawn at size pixels, as the installer carries it.
QByteArray ProductIcon(int size)
{
    const uchar* data = nullptr;
    qint64 length = 0;
    const QString name = QStringLiteral("%1/").arg(size) + ProgramIcon + QStringLiteral(".png");
    if (LoadResourceData(QStringLiteral("PRODUCT_ICON"), name, &data, &length) != 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(data), length);
}

// Writes the product icon at every size into the icon theme; the first that cannot be written or
// recorded, empty when none.
QString WriteIcons(InstallManifest& manifest)
{
    for (const int size : IconSizes) {
        const QByteArray icon = ProductIcon(size);
        if (icon.isEmpty() || !WritePublicFile(IconPath(size), icon, manifest))
            return IconPath(size);
    }
    return QString();
}

void UpdateDesktopDatabase(const std::function<void()>& waiting = {})
{
    if (!RunDesktopTool(QStringLiteral("update-desktop-database"), DesktopEntryFolder(), waiting))
        std::fprintf(stderr, "update-desktop-database failed\n");
}

} // namespace

QString DesktopEntryFolder()
{
    return GetSystemDataFolder() + QStringLiteral("/applications");
}

QString WriteProductDesktopEntry(const QString& programPath, InstallManifest& manifest,
                                 const std::function<void()>& waiting)
{
    QString failed = WriteIcons(manifest);
    if (failed.isEmpty() && !WritePublicFile(EntryPath(), EntryText(programPath).toUtf8(), manifest))
        failed = EntryPath();
    UpdateDesktopDatabase(waiting);
    return failed;
}

void RemoveProductDesktopEntry(const InstallManifest& manifest, UninstallResult& result)
{
    QStringList paths = {EntryPath()};
    for (const int size : IconSizes)
        paths.append(IconPath(size));
    for (const QString& path : paths) {
        if (!manifest.ListsFile(path) || !QFileInfo::exists(path))
            continue;
        if (const int code = DeleteSingleFile(path); code != 0 && code != ErrorFileNotFound)
            result.AddUnremoved(path, code);
    }
    UpdateDesktopDatabase();
}
