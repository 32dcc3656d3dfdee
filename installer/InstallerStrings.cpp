/*
 * Supplies the installer's English texts by id, and fills the first "%s" of a loaded text.
 */
#include "installer/InstallerStrings.h"

#include "system/Resources.h"

namespace {

// A rich-text anchor appended to the failure and not-allowed notices. Both notices end in "or ",
// so the anchor's text completes their sentence.
const QString SupportLink =
    QStringLiteral("<A HREF=\"https://www.quillmark.example/support\">contact Quillmark for technical support.</A>");

} // namespace

QHash<int, QString> InstallerStringTable()
{
    // Only StringFileError and StringConfirmUninstall hold a "%s"; those two are the texts
    // FormatInstallerString can fill.
    return {
        {StringNext, QStringLiteral("Next")},
        {StringBack, QStringLiteral("Back")},
        {StringLicenseAgreed, QStringLiteral("I agree to the terms of the License")},
        {StringQuit, QStringLiteral("Quit")},
        {StringRegisterNow, QStringLiteral("Register Now")},
        {StringRegistrationAddress, QStringLiteral("https://www.quillmark.example/velarix/register")},
        {StringInstallation, QStringLiteral("Installation")},
        {StringInstallingFile, QStringLiteral("Installing file ")},
        {StringFileError, QStringLiteral("File  operation error with file: %s")},
        {StringLicenseHeader, QStringLiteral("License Agreement")},
        {StringErrorHeader, QStringLiteral("Error")},
        {StringCopyingHeader, QStringLiteral("Installer is Copying Files...")},
        {StringRegisterHeader, QStringLiteral("Please Register Your Software")},
        {StringConfirmUninstall, QStringLiteral("Are you sure you want to uninstall %s?")},
        {StringUninstallCompleted, QStringLiteral("Uninstall has completed. ")},
        {StringContinueInstallation, QStringLiteral("Do you want to continue installation?")},
        {StringFailureNotice, QStringLiteral("There was a problem installing your software. Please close all programs "
                                             "that use Quillmark software and try again or ") +
                                  SupportLink},
        {StringNotAllowedNotice, QStringLiteral("You must run the installer as root (for example with sudo) to install "
                                                "this software. Please start it as root and try again or ") +
                                     SupportLink},
        {StringNotAllowedHeader, QStringLiteral("Not an Administrator")},
    };
}

QString FormatInstallerString(int id, const QString& argument)
{
    QString text = LoadResourceString(id);
    // Only the first "%s" is replaced, and the argument is not scanned again. A text without one
    // comes back unchanged and the argument is dropped. Example: StringConfirmUninstall with "X"
    // gives "Are you sure you want to uninstall X?".
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}
