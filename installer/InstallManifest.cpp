#include "installer/InstallManifest.h"

#include "identity/ProductNames.h"
#include "system/ErrorCodes.h"
#include "system/Folders.h"
#include "system/WholeRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char FileKind = 'F';
constexpr char FolderKind = 'D';
constexpr QFileDevice::Permissions ManifestMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// One line a path: the kind, a blank and the path percent-encoded (blanks and "/" kept).
QByteArray EncodedPath(const QString& path)
{
    return QUrl::toPercentEncoding(path, "/ ");
}

QString Clean(const QString& path)
{
    return QDir::cleanPath(path);
}

// "<machine configuration folder>/<maker>/<maker> <product>.manifest".
QString ManifestPath(const QString& productName)
{
    const QString maker = ProductNames::Maker();
    return GetMachineConfigFolder() + '/' + maker + '/' + maker + ' ' + productName + QStringLiteral(".manifest");
}

} // namespace

InstallManifest::InstallManifest(const QString& productName)
    : path(ManifestPath(productName))
{
}

QString InstallManifest::Path() const
{
    return path;
}

InstallManifest::Reading InstallManifest::Load()
{
    QByteArray contents;
    const int error = ReadWholeRegularFile(path, &contents);
    if (MeansMissing(error))
        return Reading::Missing;
    if (error != 0) {
        std::fprintf(stderr, "The install manifest %s cannot be read: %s\n", QFile::encodeName(path).constData(),
                     std::strerror(error));
        return Reading::Unreadable;
    }
    for (const QByteArray& line : contents.split('\n')) {
        if (line.size() < 3 || line.at(1) != ' ')
            continue;
        const QString entry = Clean(QUrl::fromPercentEncoding(line.mid(2)));
        if (line.at(0) == FileKind)
            files.insert(entry);
        else if (line.at(0) == FolderKind)
            folders.insert(entry);
    }
    return Reading::Read;
}

void InstallManifest::AddFile(const QString& filePath)
{
    if (!files.contains(Clean(filePath)))
        Append(FileKind, Clean(filePath));
}

void InstallManifest::AddFolder(const QString& folderPath)
{
    if (!folders.contains(Clean(folderPath)))
        Append(FolderKind, Clean(folderPath));
}

bool InstallManifest::CreatePath(const QString& folderPath)
{
    QStringList missing;
    for (QString folder = Clean(folderPath); !QFileInfo::exists(folder); folder = QFileInfo(folder).path())
        missing.prepend(folder);
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder))
            return false;
        AddFolder(folder);
    }
    return QFileInfo(folderPath).isDir();
}

bool InstallManifest::ListsFile(const QString& filePath) const
{
    return files.contains(Clean(filePath));
}

bool InstallManifest::ListsFolder(const QString& folderPath) const
{
    return folders.contains(Clean(folderPath));
}

bool InstallManifest::HoldsEntriesIn(const QString& folder) const
{
    const QString clean = Clean(folder);
    if (folders.contains(clean))
        return true;
    const auto inside = [&clean](const QString& entry) { return QFileInfo(entry).path() == clean; };
    return std::any_of(files.cbegin(), files.cend(), inside) || std::any_of(folders.cbegin(), folders.cend(), inside);
}

QStringList InstallManifest::ListedFolders() const
{
    return QStringList(folders.cbegin(), folders.cend());
}

void InstallManifest::Remove() const
{
    QFile::remove(path);
}

void InstallManifest::Append(char kind, const QString& entry)
{
    (kind == FileKind ? files : folders).insert(entry);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    const bool created = !file.exists();
    if (!file.open(QIODevice::Append)) {
        std::fprintf(stderr, "Cannot record %s in %s\n", QFile::encodeName(entry).constData(),
                     QFile::encodeName(path).constData());
        return;
    }
    if (created)
        file.setPermissions(ManifestMode);
    file.write(QByteArray(1, kind) + ' ' + EncodedPath(entry) + '\n');
}
