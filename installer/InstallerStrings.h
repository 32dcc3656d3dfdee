#pragma once

#include <QHash>
#include <QString>

// The ids of the installer's string table.
enum InstallerString
{
    StringNext = 102,
    StringBack = 103,
    StringLicenseAgreed = 106,
    StringQuit = 107,
    StringRegisterNow = 122,
    StringRegistrationAddress = 127,
    StringInstallation = 131,
    StringInstallingFile = 149,
    StringFileError = 134,
    StringLicenseHeader = 138,
    StringErrorHeader = 141,
    StringCopyingHeader = 143,
    StringRegisterHeader = 151,
    StringConfirmUninstall = 156,
    StringUninstallCompleted = 157,
    StringContinueInstallation = 159,
    StringFailureNotice = 160,
    StringNotAllowedNotice = 161,
    StringNotAllowedHeader = 162
};

// The installer's string table (English).
QHash<int, QString> InstallerStringTable();

// The text of the id from the program's string table with its first "%s" replaced by the argument.
QString FormatInstallerString(int id, const QString& argument);
