#include "installer/InstallProcedure.h"

#include "identity/ProductNames.h"
#include "installer/InstallManifest.h"
#include "installer/InstallationKeys.h"
#include "installer/InstalledLocation.h"
#include "installer/PayloadExtraction.h"
#include "installer/ProductDesktopEntry.h"
#include "installer/ZipArchive.h"
#include "system/ErrorCodes.h"
#include "system/FileDeletion.h"
#include "system/FileTypeAssociation.h"
#include "system/Registry.h"
#include "system/Resources.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

constexpr int StringInstallingFile = 149;
const QString SettingFileDescription = ProductNames::Maker() + QStringLiteral(" Setting File");

// Called while a desktop database tool runs: one step of progress and a tick, whose handling
// keeps the progress page's window responsive. Nothing without a sink.
std::function<void()> ProgressTicks(InstallSession& session, IInstallProgressEventSink* sink)
{
    if (!sink)
        return {};
    return [&session, sink] {
        ++session.itemCounter;
        sink->OnInstallEvent(InstallEvent::ProgressTick);
    };
}

// Names a step that failed, on stderr and to the sink as a failed item, which asks the user
// whether the install goes on (the session's cancel flag); returns the code.
int ReportFailedItem(const QString& item, int code, const QString& text, InstallSession& session,
                     IInstallProgressEventSink* sink)
{
    std::fprintf(stderr, "%s: %s (error %d)\n", QFile::encodeName(item).constData(), text.toLocal8Bit().constData(),
                 code);
    if (sink) {
        session.currentItem = item;
        session.lastErrorCode = code;
        session.errorText = text;
        sink->OnInstallEvent(InstallEvent::Error);
    }
    return code;
}

// Writes one value of the records; a write that fails is the install's failed item, not passed
// over, since the uninstall finds what to remove through these records.
int WriteRecord(RegistryRoot root, const QString& key, const QString& valueName, const QString& text,
                InstallSession& session, IInstallProgressEventSink* sink)
{
    const int result = WriteRegistryString(key, valueName, root, text);
    if (result == 0)
        return 0;
    return ReportFailedItem(key + '\\' + valueName, result, QStringLiteral("The record could not be written"), session,
                            sink);
}

// Creates the folder's missing levels and records them. A level made but not recorded is the
// install's failed item, as a file that could not be placed: the uninstall would leave it. One that
// cannot be made is left to the extraction into it, which names each entry.
void CreateFolder(const QString& folder, InstallManifest& manifest, InstallSession& session,
                  IInstallProgressEventSink* sink)
{
    if (manifest.CreatePath(folder) == InstallManifest::Creation::NotRecorded)
        ReportFailedItem(folder, ErrorAccessDenied, InstallManifest::NotRecordedText(), session, sink);
}

// Places the standalone program and records its folder when the program file was written.
int InstallStandalone(InstallSession& session, IInstallProgressEventSink* sink, bool* wroteFile,
                      InstallManifest& manifest)
{
    const QString folder = ProductProgramFolder(InstalledProduct);
    CreateFolder(folder, manifest, session, sink);
    const int result =
        ExtractPayload(QStringLiteral("ZIP_FILE_STANDALONE64"), session, folder, sink, wroteFile, false, &manifest);
    session.programPath = folder + '/' + session.currentItem;
    if (*wroteFile)
        WriteRecord(RegistryRoot::CurrentUser, ProductInstallationKey(InstalledProduct), StandalonePathValue, folder,
                    session, sink);
    return result;
}

// Places the setting-file router, records its folder for the product (and as "Legacy" for a
// folder that an earlier installer left without a record; not when the record cannot be read, so
// that nothing is taken for missing) and associates the setting files.
int InstallSortwick(InstallSession& session, IInstallProgressEventSink* sink, InstallManifest& manifest)
{
    const std::optional<QStringList> values = EnumerateValueNames(RegistryRoot::LocalMachine, SortwickComponentKey);
    if (!values)
        std::fprintf(stderr, "The router's record could not be read (error %d); no \"Legacy\" value is written\n",
                     ErrorAccessDenied);
    const bool keyExisted = !values || !values->isEmpty();
    const QString folder = SortwickFolder();
    const bool folderExisted = QFileInfo(folder).isDir();
    CreateFolder(folder, manifest, session, sink);
    const int result =
        ExtractPayload(QStringLiteral("ZIP_FILE_SORTWICK"), session, folder, sink, nullptr, false, &manifest);
    const QString program = folder + '/' + session.currentItem;
    if (folderExisted && !keyExisted)
        WriteRecord(RegistryRoot::LocalMachine, SortwickComponentKey, QStringLiteral("Legacy"), folder, session, sink);
    if (result != 0)
        return result;
    WriteRecord(RegistryRoot::LocalMachine, SortwickComponentKey, InstalledProduct, folder, session, sink);
    if (!FileTypeAssociation(program, SettingFileDescription).Register(ProgressTicks(session, sink)))
        std::fprintf(stderr, "The setting-file association could not be registered completely\n");
    return 0;
}

// True when the path is there, also as a link that leads nowhere.
bool IsPresent(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// True when the factory folder, or while it is missing the maker's folder above it, is absent or
// the real folder below the system data folder: clearing it and extracting into it then cannot
// reach through a link into another folder.
bool IsRealOrAbsentFactoryFolder(const QString& folder)
{
    const QString makerFolder = QFileInfo(folder).path();
    if (IsPresent(folder))
        return IsRealFolder(folder);
    return !IsPresent(makerFolder) || IsRealFolder(makerFolder);
}

// Replaces the factory settings and places the manual, only in the real factory folder.
int InstallSettingsAndManual(InstallSession& session, IInstallProgressEventSink* sink, InstallManifest& manifest)
{
    const QString folder = ProductDataFolder(InstalledProduct);
    if (!IsRealOrAbsentFactoryFolder(folder))
        return ReportFailedItem(folder, ErrorAccessDenied,
                                QStringLiteral("The folder is reached through a link; the factory settings and the "
                                               "manual are not placed there"),
                                session, sink);
    ClearSettingFolders(folder);
    CreateFolder(folder, manifest, session, sink);
    ExtractPayload(QStringLiteral("ZIP_FILE_SETTINGS"), session, folder, sink, nullptr, true, &manifest);
    return ExtractPayload(QStringLiteral("ZIP_FILE_PDF_MANUAL"), session, folder, sink, nullptr, false, &manifest);
}

// Places the uninstaller beside the program and, once it is in place, writes the uninstall entry
// that starts it. A run stopped before, or an uninstaller that could not be placed, leaves none.
int InstallUninstaller(InstallSession& session, IInstallProgressEventSink* sink, InstallManifest& manifest)
{
    const QString folder = ProductProgramFolder(InstalledProduct);
    CreateFolder(folder, manifest, session, sink);
    const int itemsBefore = session.itemCounter;
    if (const int result =
            ExtractPayload(QStringLiteral("ZIP_FILE_UNINSTALL"), session, folder, sink, nullptr, false, &manifest);
        result != 0)
        return result;
    // Only when the payload's entry was handled is the current item the uninstaller's name. One
    // that could not be recorded goes again at the end of the run.
    const QString uninstaller = folder + '/' + session.currentItem;
    if (session.cancel || session.itemCounter == itemsBefore || !QFileInfo(uninstaller).isFile() ||
        !manifest.ListsFile(uninstaller))
        return ErrorFileNotFound;
    const QString key = UninstallKey + '\\' + UninstallEntryName(InstalledProduct);
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("DisplayName"), UninstallEntryName(InstalledProduct)},
        {QStringLiteral("UninstallString"), '"' + uninstaller + QStringLiteral("\" \"") + InstalledProduct + '"'},
        {QStringLiteral("Publisher"), ProductNames::Maker()},
        {QStringLiteral("DisplayIcon"), '"' + session.programPath + '"'},
    };
    // The first value that cannot be written ends the entry: the others would fail the same way.
    for (const auto& [name, text] : values) {
        if (const int result = WriteRecord(RegistryRoot::LocalMachine, key, name, text, session, sink); result != 0)
            return result;
    }
    return 0;
}

// Removes what the run placed but could not record, which the uninstall would never remove: each
// such file, then each such folder that is empty then, inner ones first. Each was the install's
// failed item already; a file that stays is named on stderr.
void RemoveUnrecorded(const InstallManifest& manifest)
{
    for (const QString& file : manifest.UnrecordedFiles()) {
        const QByteArray native = QFile::encodeName(file);
        if (manifest.ListsFile(file) || ::unlink(native.constData()) == 0 || errno == ENOENT)
            continue;
        const int error = errno;
        std::fprintf(stderr, "%s was placed but not recorded and cannot be removed: %s\n", native.constData(),
                     std::strerror(error));
    }
    QStringList folders = manifest.UnrecordedFolders();
    std::sort(folders.begin(), folders.end(), std::greater<>());
    for (const QString& folder : folders) {
        if (!manifest.ListsFolder(folder))
            ::rmdir(QFile::encodeName(folder).constData());
    }
}

} // namespace

int ComputeStepTotal()
{
    const uchar* data = nullptr;
    qint64 size = 0;
    if (LoadResourceData(QStringLiteral("TYPE_ZIP_FILE"), QStringLiteral("ZIP_FILE_SETTINGS"), &data, &size) != 0)
        return 0;
    std::unique_ptr<ZipArchive> archive = OpenZipFromMemory(data, static_cast<quint64>(size));
    if (!archive)
        return 0;
    ZipEntry entry;
    GetZipEntry(archive.get(), -1, &entry);
    return entry.index;
}

void RunInstall(InstallSession& session, IInstallProgressEventSink* sink)
{
    session.itemCounter = 0;
    session.lastErrorCode = 0;
    session.cancel = false;
    session.programPath.clear();
    InstallManifest manifest(InstalledProduct);
    manifest.Load();

    bool wroteStandalone = false;
    InstallStandalone(session, sink, &wroteStandalone, manifest);
    if (wroteStandalone && !session.cancel) {
        InstallSortwick(session, sink, manifest);
        InstallSettingsAndManual(session, sink, manifest);
    }
    InstallUninstaller(session, sink, manifest);
    if (!session.cancel) {
        session.statusText = LoadResourceString(StringInstallingFile);
        if (const QString failed =
                WriteProductDesktopEntry(session.programPath, manifest, ProgressTicks(session, sink));
            !failed.isEmpty())
            ReportFailedItem(failed, ErrorAccessDenied,
                             QStringLiteral("The desktop entry or its icon could not be written or recorded"), session,
                             sink);
    }
    RemoveUnrecorded(manifest);
    if (sink)
        sink->OnInstallEvent(InstallEvent::InstallationFinished);
}
