/*
 * Routes one setting file into the settings folder of the product it names, or, when started
 * without a file, registers the setting-file type after checking the system's folders.
 * InitInstance first takes the single-instance lock and only then picks one of the two runs.
 * RouteSettingFile reads the setting, settles the target folder (asking the user for the sibling
 * product's folder), refuses a target that is the source's own folder, asks before replacing, and
 * then copies or extracts the file. Every message goes through ShowMessage, which returns true
 * only for Yes on the already-exists question.
 */
#include "router/SortwickApp.h"

#include "gui/UserPrompts.h"
#include "identity/ProductNames.h"
#include "router/CommandLineInfo.h"
#include "router/FilePath.h"
#include "router/RememberedFolder.h"
#include "router/SettingFileReader.h"
#include "router/SortwickStrings.h"
#include "system/FileTypeAssociation.h"
#include "system/Folders.h"
#include "system/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace {

// The description given to the registered file type, led by the maker's name.
const QString SettingDocumentDescription = ProductNames::Maker() + QStringLiteral(" Filter Setting Document");
const QString SiblingFolderPrompt = QStringLiteral("Please locate your Glimmerbox 4000 folder:");
const QString SiblingSettingsFolder = QStringLiteral("Glimmerbox 4000 Settings");

// The path as the shell passed it, made full against the working folder and otherwise left as it
// stands: the system resolves its "." and ".." as it opens the file, so that "link/../x" names the
// file beside the folder the link leads to, as it does for the shell.
QString FullPath(const QString& path)
{
    if (path.startsWith('/'))
        return path;
    const QString workingFolder = QDir::currentPath();
    // Working folder "/home/a" with "x.f1s" gives "/home/a/x.f1s"; working folder "/" gives
    // "/x.f1s", with no doubled slash.
    return workingFolder.endsWith('/') ? workingFolder + path : workingFolder + '/' + path;
}

} // namespace

int SortwickApp::InitInstance(const QStringList& arguments)
{
    // A second launch returns 0 here without routing or registering anything.
    if (!EnsureSingleInstance(InstanceName))
        return 0;
    const CommandLineInfo commandLine = ParseCommandLine(arguments);
    // The system-folder check guards only the registration run; routing a file skips it.
    if (commandLine.openFile) {
        RouteSettingFile(FullPath(commandLine.fileName));
    } else if (const QString unsafe = WhySystemFoldersAreUnsafe(); !unsafe.isEmpty()) {
        ShowFailure(unsafe);
        return ExitUnsafeSystemFolders;
    } else if (RegisterFileType() != ResultCode::Success) {
        ShowMessage(StringRegistrationFailed);
    }
    return 0;
}

bool SortwickApp::EnsureSingleInstance(const QString& name)
{
    auto lock = std::make_unique<SingleInstanceLock>(name);
    // When the lock is refused, the unique_ptr destroys it on return, so nothing is kept.
    if (!lock->MayRun())
        return false;
    // Held in the member so the lock lasts as long as this object.
    instanceLock = std::move(lock);
    return true;
}

void SortwickApp::RouteSettingFile(const QString& path)
{
    SettingFileInfo setting;
    if (ReadSettingFile(path, &setting) != ResultCode::Success) {
        // nameRefused picks the import message over the generic "cannot process" one.
        ShowMessage(setting.nameRefused ? StringUnableToImport : StringUnableToProcess);
        return;
    }
    QString targetFolder = setting.targetFolder;
    // The chosen folder is remembered before the copy, so it is preselected next time even if the
    // import then fails. With chosen "/opt/gb" and filter "Blur" the target is "/opt/gb/Glimmerbox
    // 4000 Settings/Blur".
    if (setting.siblingProduct) {
        const QString chosen = ChooseSiblingFolder();
        // Cancel ends the run quietly, with no message.
        if (chosen.isEmpty())
            return;
        WriteRememberedFolder(chosen);
        targetFolder = chosen + '/' + SiblingSettingsFolder + '/' + setting.filter;
    }
    const FilePath source(path);
    QString sourceFolder;
    if (!source.Parent(&sourceFolder)) {
        ShowMessage(StringUnableToImport);
        return;
    }
    // A file is never imported into the folder it already sits in.
    if (FilePath(sourceFolder).IsSameFolderAs(targetFolder)) {
        ShowMessage(StringSameFolder);
        return;
    }
    QString targetName = setting.name;
    // Old-style settings keep the name read from the setting; any other takes the source's own
    // file name.
    if (!setting.oldStyle && !source.FileName(&targetName)) {
        ShowMessage(StringUnableToImport);
        return;
    }
    // ShowMessage returns true only for Yes, so No ends the run before anything is written.
    if (FilePath(targetFolder).ExistsInFolder(targetName) && !ShowMessage(StringAlreadyExists, targetName))
        return;
    QString written;
    const ResultCode copied = setting.oldStyle ? ExtractOldStyleSetting(path, targetFolder, &written)
                                               : source.CopyInto(targetFolder, true, &written);
    if (copied != ResultCode::Success) {
        ShowMessage(StringUnableToImport);
        return;
    }
    // Reports the path actually written, which CopyInto or the extraction fills in.
    ShowMessage(StringImported, written);
}

ResultCode SortwickApp::RegisterFileType()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return ResultCode::Failure;
    return FileTypeAssociation(program, SettingDocumentDescription).Register() ? ResultCode::Success
                                                                               : ResultCode::Failure;
}

bool SortwickApp::ShowMessage(int id, const QString& argument)
{
    const QString caption = LoadResourceString(StringTitle);
    const QString text = FormatSortwickString(id, argument);
    // Every id except the already-exists question gets a warning box with OK and returns false.
    if (id != StringAlreadyExists) {
        UserPrompts::Current().ShowBox(nullptr, caption, text, QMessageBox::Warning, QMessageBox::Ok,
                                       QMessageBox::NoButton);
        return false;
    }
    return UserPrompts::Current().ShowBox(nullptr, caption, text, QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void SortwickApp::ShowFailure(const QString& text)
{
    UserPrompts::Current().ShowBox(nullptr, LoadResourceString(StringTitle), text, QMessageBox::Critical,
                                   QMessageBox::Ok, QMessageBox::NoButton);
}

QString SortwickApp::ChooseSiblingFolder()
{
    QString remembered;
    ReadRememberedFolder(&remembered);
    return UserPrompts::Current().ChooseFolder(nullptr, SiblingFolderPrompt, remembered);
}
