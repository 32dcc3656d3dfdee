#pragma once

#include <QString>

#include <functional>

// The setting-file type ".f1s" on the freedesktop desktop, for all users below the system data
// folder (GetSystemDataFolder): the MIME type application/x-quillmark-setting (a package with the description, the glob
// and the setting-document icon) opened by default with the program's desktop entry. The two icons
// are the resources ":/icons/sortwick_<n>.png" and ":/icons/setting_document_<n>.png" (16, 32 and 48
// pixels), which the registering program links.
class FileTypeAssociation
{
public:
    FileTypeAssociation(QString programPath, QString description);

    // Removes the old desktop entry and package; writes the desktop entry, the icons, the package
    // and the default-application line of the machine's mimeapps.list (keeping its other lines);
    // then updates the MIME and desktop databases, calling waiting before each tool and every 50 ms
    // while it runs.
    // False when a file cannot be written or a tool fails; what was written until then stays.
    bool Register(const std::function<void()>& waiting = {}) const;

    // For a program that is gone: deletes its desktop entry and the default-application line of
    // mimeapps.list that names the entry (every other line stays), then updates the desktop
    // database. The MIME type with its package and icons stays. False when a file cannot be
    // changed or the tool fails.
    static bool RemoveProgram(const std::function<void()>& waiting = {});

    // The machine's mimeapps.list, which holds the default-application line.
    static QString DefaultApplicationsList();

private:
    // The desktop entry: the program path quoted for its Exec key, followed by a blank and %f.
    QString DesktopEntry() const;
    // The shared-mime-info package.
    QByteArray MimePackage() const;

    QString programPath;
    QString description;
};
