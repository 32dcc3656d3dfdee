/*
 * Registers the Sortwick program system-wide as the handler of the setting file type, in the
 * freedesktop layout under the system data and config folders. Register writes the desktop entry,
 * the icons in three sizes, the shared-mime-info package and the default line in mimeapps.list,
 * then runs update-mime-database and update-desktop-database; it stops at the first step that
 * fails and leaves what was already written. RemoveProgram removes only the desktop entry and the
 * default line, so the package and icons stay. Every write goes through WriteFile, which makes the
 * folders on the way and replaces the whole file.
 */
#include "system/FileTypeAssociation.h"

#include "identity/ProductNames.h"
#include "system/DesktopEntryValues.h"
#include "system/DesktopTool.h"
#include "system/ErrorCodes.h"
#include "system/Folders.h"
#include "system/OwnRegularFile.h"
#include "system/SystemModes.h"
#include "system/WholeRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

const QString SettingMimeType = QStringLiteral("application/x-quillmark-setting");
const QString SortwickDesktopFile = QStringLiteral("quillmark-sortwick.desktop");
const QString PackageFile = QStringLiteral("quillmark-setting.xml");
const QString DocumentIcon = QStringLiteral("application-x-quillmark-setting");
const QString ProgramIcon = QStringLiteral("quillmark-sortwick");
const QString DefaultsSection = QStringLiteral("[Default Applications]");
// Each size gets its own hicolor folder; for example 32 gives
// "<data>/icons/hicolor/32x32/apps/quillmark-sortwick.png".
constexpr int IconSizes[] = {16, 32, 48};

QString MimeFolder()
{
    return GetSystemDataFolder() + QStringLiteral("/mime");
}

QString ApplicationsFolder()
{
    return GetSystemDataFolder() + QStringLiteral("/applications");
}

// Makes the folders missing on the file's way and replaces the file whole (mode 0644), never
// writing through a link that stands in its place.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    return MakeFolderToWriteIn(QFileInfo(path).path()) && ReplaceWholeRegularFile(path, bytes, SystemsFileMode) == 0;
}

bool WriteIcons()
{
    for (const int size : IconSizes) {
        // Both %1 markers take the size, since arg replaces every occurrence of the lowest marker.
        const QString folder = GetSystemDataFolder() + QStringLiteral("/icons/hicolor/%1x%1/").arg(size);
        const std::pair<QString, QString> icons[] = {
            {QStringLiteral(":/icons/sortwick_%1.png"), folder + QStringLiteral("apps/") + ProgramIcon},
            {QStringLiteral(":/icons/setting_document_%1.png"), folder + QStringLiteral("mimetypes/") + DocumentIcon}};
        for (const auto& [resource, target] : icons) {
            // The resource name gets the size here, for example ":/icons/sortwick_16.png"; a
            // resource that cannot be opened stops the whole icon write with false.
            QFile picture(resource.arg(size));
            if (!picture.open(QIODevice::ReadOnly) || !WriteFile(target + QStringLiteral(".png"), picture.readAll()))
                return false;
        }
    }
    return true;
}

// The lines of mimeapps.list with the setting type's default line as the first of its section;
// every other line stays.
QByteArray WithDefaultLine(const QByteArray& list)
{
    QList<QByteArray> lines = list.split('\n');
    // split leaves an empty last piece for a closing newline; dropping it keeps the join below
    // from adding one more blank line on each run.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QByteArray entry = (SettingMimeType + '=' + SortwickDesktopFile).toUtf8();
    // Only a header line that matches exactly is found; one with spaces around it is not, and a
    // second section is appended.
    const qsizetype header = lines.indexOf(DefaultsSection.toUtf8());
    if (header < 0) {
        // A blank line separates the new section from the text before it; an empty list, or one
        // ending in a blank line, gets none.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append(DefaultsSection.toUtf8());
        lines.append(entry);
    } else {
        // Walks the section up to the next header, removing every earlier line for the type, so
        // repeated registering leaves one line; i advances only when nothing was removed.
        for (qsizetype i = header + 1; i < lines.size() && !lines.at(i).startsWith('[');) {
            if (lines.at(i).split('=').first().trimmed() == SettingMimeType.toUtf8())
                lines.removeAt(i);
            else
                ++i;
        }
        // For "[Default Applications]\ntext/plain=a.desktop\n" the result is the header, the
        // setting line, then the text/plain line.
        lines.insert(header + 1, entry);
    }
    // The result ends in a newline even when the list did not.
    return lines.join('\n') + '\n';
}

// True for the setting type's line that names the program's desktop entry alone (a closing ";"
// allowed).
bool IsOwnDefaultLine(const QByteArray& line)
{
    const qsizetype equals = line.indexOf('=');
    // Without "=" indexOf gives -1 and mid takes the whole line; the equals > 0 test below still
    // rejects such a line.
    QByteArray value = line.mid(equals + 1).trimmed();
    if (value.endsWith(';'))
        value.chop(1);
    return equals > 0 && line.left(equals).trimmed() == SettingMimeType.toUtf8() &&
           value == SortwickDesktopFile.toUtf8();
}

// The lines of mimeapps.list without the own default line; every other line stays as it is.
QByteArray WithoutDefaultLine(const QByteArray& list)
{
    QList<QByteArray> lines = list.split('\n');
    bool inDefaults = false;
    for (qsizetype i = 0; i < lines.size();) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('['))
            inDefaults = line == DefaultsSection.toUtf8();
        if (inDefaults && IsOwnDefaultLine(line))
            lines.removeAt(i);
        else
            ++i;
    }
    // The trailing newline stays as found, because split and join keep the empty last piece; this
    // lets RemoveDefaultLine compare the bytes to see whether anything changed.
    return lines.join('\n');
}

QString MimeAppsList()
{
    return GetSystemConfigFolder() + QStringLiteral("/mimeapps.list");
}

// Reads mimeapps.list into list: true also when there is none (list empty); false when anything
// but a regular file stands at its name (a link is not followed) or it cannot be read.
bool ReadMimeAppsList(QByteArray* list)
{
    // A missing file or folder leaves an errno that MeansMissing accepts, so the caller goes on
    // with an empty list.
    const int descriptor = OpenOwnRegularFile(MimeAppsList(), O_RDONLY, FileOwner::Anyone);
    if (descriptor < 0)
        return MeansMissing(errno);
    QFile current;
    if (!current.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    *list = current.readAll();
    // A failed read counts as a failure, not as an empty list.
    return current.error() == QFileDevice::NoError;
}

bool WriteDefaultLine()
{
    QByteArray list;
    // A failed read stops before writing, so a file that could not be read is never replaced by
    // one holding only the new line.
    return ReadMimeAppsList(&list) && WriteFile(MimeAppsList(), WithDefaultLine(list));
}

bool RemoveDefaultLine()
{
    QByteArray list;
    if (!ReadMimeAppsList(&list))
        return false;
    const QByteArray rest = WithoutDefaultLine(list);
    // When nothing was removed the bytes are equal and no write happens, so a missing
    // mimeapps.list is not created.
    return rest == list || WriteFile(MimeAppsList(), rest);
}

} // namespace

FileTypeAssociation::FileTypeAssociation(QString programPath, QString description)
    : programPath(std::move(programPath))
    , description(std::move(description))
{
}

bool FileTypeAssociation::Register(const std::function<void()>& waiting) const
{
    const QString entryPath = ApplicationsFolder() + '/' + SortwickDesktopFile;
    const QString packagePath = MimeFolder() + QStringLiteral("/packages/") + PackageFile;
    // The old copies go first; if a later step fails they stay removed.
    QFile::remove(entryPath);
    QFile::remove(packagePath);
    return WriteFile(entryPath, DesktopEntry().toUtf8()) && WriteIcons() && WriteFile(packagePath, MimePackage()) &&
           WriteDefaultLine() && RunDesktopTool(QStringLiteral("update-mime-database"), MimeFolder(), waiting) &&
           RunDesktopTool(QStringLiteral("update-desktop-database"), ApplicationsFolder(), waiting);
}

bool FileTypeAssociation::RemoveProgram(const std::function<void()>& waiting)
{
    const QString entryPath = ApplicationsFolder() + '/' + SortwickDesktopFile;
    // A failed remove still counts as done when nothing stands at the name; exists follows links,
    // so a dangling link also counts as gone.
    const bool entryGone = QFile::remove(entryPath) || !QFileInfo(entryPath).exists();
    return entryGone && RemoveDefaultLine() &&
           RunDesktopTool(QStringLiteral("update-desktop-database"), ApplicationsFolder(), waiting);
}

QString FileTypeAssociation::DefaultApplicationsList()
{
    return MimeAppsList();
}

QString FileTypeAssociation::DesktopEntry() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=File Quillmark setting files into the settings folder of their product\n"
                          "Exec=%2 %f\n"
                          "MimeType=%3;\n"
                          "Icon=%4\n"
                          "NoDisplay=true\n")
        .arg(ProductNames::Router(), EscapedValue(QuotedExecArgument(programPath)), SettingMimeType, ProgramIcon);
}

QByteArray FileTypeAssociation::MimePackage() const
{
    QByteArray package;
    QXmlStreamWriter writer(&package);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("mime-info"));
    // update-mime-database reads the package only in the shared-mime-info namespace.
    writer.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    writer.writeStartElement(QStringLiteral("mime-type"));
    writer.writeAttribute(QStringLiteral("type"), SettingMimeType);
    writer.writeTextElement(QStringLiteral("comment"), description);
    // writeEmptyElement leaves the element open for attributes, so each writeAttribute belongs to
    // the element just before it.
    writer.writeEmptyElement(QStringLiteral("sub-class-of"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("application/xml"));
    writer.writeEmptyElement(QStringLiteral("icon"));
    writer.writeAttribute(QStringLiteral("name"), DocumentIcon);
    writer.writeEmptyElement(QStringLiteral("glob"));
    writer.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.f1s"));
    // These close mime-type and then mime-info; the empty elements need no end call.
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return package;
}
