#include "installer/ProductDesktopEntry.h"

#include "identity/ProductNames.h"
#include "installer/InstallManifest.h"
#include "system/DesktopEntryValues.h"
#include "system/DesktopTool.h"
#include "system/FileDeletion.h"
#include "system/Folders.h"
#include "system/Resources.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

const QString ProgramIcon = QStringLiteral("quillmark-velarix3");
constexpr QFileDevice::Permissions PublicFileMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString EntryPath()
{
    return DesktopEntryFolder() + QStringLiteral("/quillmark-velarix3.desktop");
}

QString IconPath()
{
    return GetCommonDataFolder() + QStringLiteral("/icons/hicolor/128x128/apps/") + ProgramIcon +
           QStringLiteral(".png");
}

QString EntryText(const QString& programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2 %F\n"
                          "Icon=%3\n"
                          "MimeType=image/tiff;image/jpeg;\n"
                          "Categories=Graphics;Photography;\n")
        .arg(ProductNames::MakerAndProduct(), EscapedValue(QuotedExecArgument(programPath)), ProgramIcon);
}

// Writes the file with mode 0644 and records it and the folders created for it.
bool WritePublicFile(const QString& path, const QByteArray& bytes, InstallManifest& manifest)
{
    if (!manifest.CreatePath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit() ||
        !QFile::setPermissions(path, PublicFileMode))
        return false;
    manifest.AddFile(path);
    return true;
}

QByteArray ProductIcon()
{
    const uchar* data = nullptr;
    qint64 size = 0;
    if (LoadResourceData(QStringLiteral("PRODUCT_ICON"), ProgramIcon + QStringLiteral(".png"), &data, &size) != 0)
        return {};
    return QByteArray(reinterpret_cast<const char*>(data), size);
}

void UpdateDesktopDatabase(const std::function<void()>& waiting = {})
{
    if (!RunDesktopTool(QStringLiteral("update-desktop-database"), DesktopEntryFolder(), waiting))
        std::fprintf(stderr, "update-desktop-database failed\n");
}

} // namespace

QString DesktopEntryFolder()
{
    return GetCommonDataFolder() + QStringLiteral("/applications");
}

bool WriteProductDesktopEntry(const QString& programPath, InstallManifest& manifest,
                              const std::function<void()>& waiting)
{
    const QByteArray icon = ProductIcon();
    const bool written = !icon.isEmpty() && WritePublicFile(IconPath(), icon, manifest) &&
                         WritePublicFile(EntryPath(), EntryText(programPath).toUtf8(), manifest);
    UpdateDesktopDatabase(waiting);
    return written;
}

void RemoveProductDesktopEntry(const InstallManifest& manifest)
{
    for (const QString& path : {EntryPath(), IconPath()}) {
        if (manifest.ListsFile(path) && QFileInfo::exists(path) && DeleteSingleFile(path) != 0)
            std::fprintf(stderr, "Cannot delete %s\n", QFile::encodeName(path).constData());
    }
    UpdateDesktopDatabase();
}
