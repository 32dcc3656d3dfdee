/*
 * Supplies the router tests with a prompt recorder, a test fixture, file helpers and the English
 * message texts. RecordingPrompts logs every message box and folder question in order and answers
 * them from its preset fields. RouterTest::SetUp installs that recorder, loads the English string
 * table and clears the Quillmark data folder and its registry key. It also makes a fresh source
 * folder. TearDown uninstalls the recorder, so the prompts must not be used after the test object.
 * TreeSnapshot and the byte helpers let tests compare folders and UTF-16 files byte for byte.
 */
#include "tests/router/RouterFixture.h"

#include "core/parameters/ParameterMap.h"
#include "filter/SettingWriter.h"
#include "router/SortwickStrings.h"
#include "system/Folders.h"
#include "system/Registry.h"
#include "system/Resources.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

// The recorded box text must match these exactly, including the two blanks after each full stop.
const QString UnableToProcess = QStringLiteral("Unable to process this setting.  The file may be corrupted.");
const QString UnableToImport =
    QStringLiteral("Unable to import the setting.  There may be a file already there, or you may not have the "
                   "correct permissions to write in the target location.");
const QString SameFolder =
    QStringLiteral("Unable to import the setting.  The destination folder is the same as the source.");

QString Imported(const QString& path)
{
    return QStringLiteral("The setting was successfully imported to '%1'.").arg(path);
}

QString AlreadyExists(const QString& name)
{
    return QStringLiteral("The setting file '%1' already exists.  Would you like to replace it?").arg(name);
}

// Appends the box, then answers questionAnswer only when Yes is among the buttons, and Ok
// otherwise. For example, Yes|No with questionAnswer left at No returns No, while an Ok-only
// warning returns Ok whatever questionAnswer holds.
QMessageBox::StandardButton RecordingPrompts::ShowBox(QWidget*, const QString& caption, const QString& text,
                                                      QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    boxes.append({caption, text, icon, buttons, defaultButton});
    return buttons.testFlag(QMessageBox::Yes) ? questionAnswer : QMessageBox::Ok;
}

// Every call returns the same folderAnswer, which is empty unless a test sets it.
QString RecordingPrompts::ChooseFolder(QWidget*, const QString& title, const QString& folder)
{
    folderQuestions.append({title, folder});
    return folderAnswer;
}

// The strings and prompts go in before anything can show a message. The data folder and registry
// tree are cleared so that no earlier test's settings or remembered folder carry over.
void RouterTest::SetUp()
{
    SetResourceStringTable(SortwickStringTable(false));
    UserPrompts::Install(&prompts);
    QDir(GetUserDataFolder() + QStringLiteral("/Quillmark")).removeRecursively();
    DeleteRegistryTree(QStringLiteral("Software\\Quillmark\\Sortwick"), QStringLiteral("1.0"),
                       RegistryRoot::CurrentUser);
    // A new 128-bit id without braces names the folder, so each test's opened files start in an
    // empty folder of their own.
    sourceFolder = velarix::test::HomeFile(QStringLiteral("opened/") + QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(QDir().mkpath(sourceFolder));
}

void RouterTest::TearDown()
{
    // Uninstalls the recorder before the fixture, which owns prompts, is destroyed.
    UserPrompts::Install(nullptr);
}

QString RouterTest::SettingsFolder(const QString& set, const QString& filter)
{
    // For example, ("Velarix 3", "ColorFilm") gives <user data>/Quillmark/Velarix 3/ColorFilm.
    return GetUserDataFolder() + QStringLiteral("/Quillmark/") + set + '/' + filter;
}

QByteArray Utf16LittleEndian(const QString& text)
{
    // Starts with the little-endian byte order mark, then writes each code unit low byte first, so
    // "<a" becomes FF FE 3C 00 61 00.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray Utf16BigEndian(const QString& text)
{
    // Starts with the big-endian mark and writes the high byte first, so "<a" becomes FE FF 00 3C
    // 00 61.
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made first. The ASSERTs return only from this helper, so a caller goes on
    // after a failed write unless it checks for a fatal failure.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString WriteProductSetting(const QString& path, const QString& filterClassName)
{
    ParameterMap map;
    // Writes an empty parameter map under the given filter class. A failed write is reported, but
    // the path is still returned.
    EXPECT_TRUE(WriteSettingFile(path, map, filterClassName));
    return path;
}

QMap<QString, QByteArray> TreeSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    // Hidden and system entries are included and subfolders are walked, so the snapshot covers
    // every entry below the folder but not the folder itself.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // The value is the permission bits in hex, followed by the link target for a symlink or
        // the bytes for a file. A symlink is tested first, so a link to a file records its target,
        // not the file's bytes.
        QByteArray description = QByteArray::number(int(entry.permissions()), 16);
        if (entry.isSymLink())
            description += " -> " + entry.symLinkTarget().toUtf8();
        else if (entry.isFile())
            description += ' ' + ReadBytes(entry.filePath());
        // Keys are relative and the map is sorted, so two snapshots compare equal regardless of
        // iteration order.
        tree.insert(QDir(folder).relativeFilePath(entry.filePath()), description);
    }
    return tree;
}
