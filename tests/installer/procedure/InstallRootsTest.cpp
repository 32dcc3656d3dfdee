/*
 * Supports install tests by pointing each root variable at a fresh folder below a per-test root,
 * then restoring the old values in TearDown. Snapshot, ManifestEntries and Record read back what
 * an install left there. RunCommand runs a command line through a shell, answering its boxes from
 * a script file named in the environment and reading the boxes it logged into prompts.
 * RecordingSink keeps every event and the item current at each error, and can cancel the session
 * on an error.
 */
#include "tests/installer/procedure/InstallRootsTest.h"

#include "system/Resources.h"

#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Each pair is a variable and the folder below the root that SetUp points it at.
const char* const RootVariables[][2] = {{"QUILLMARK_OPT_DIR", "opt"},
                                        {"QUILLMARK_SYSTEM_DATA_DIR", "data-dirs"},
                                        {"QUILLMARK_SYSTEM_CONFIG_DIR", "config-dirs"},
                                        {"XDG_DATA_HOME", "data-home"},
                                        {"XDG_CONFIG_HOME", "config-home"},
                                        {"HOME", "home"},
                                        {"TMPDIR", "tmp"}};

// Uses lstat so a link is described by its target rather than followed. Only the permission bits
// are kept, in octal; for example, a 0644 file gives "file 644 " and the SHA-1 of its content.
QString Describe(const QString& path)
{
    struct stat status
    {
    };
    lstat(QFile::encodeName(path).constData(), &status);
    const QString mode = QString::number(status.st_mode & 07777, 8);
    if (S_ISLNK(status.st_mode))
        return "link " + QFileInfo(path).symLinkTarget();
    if (S_ISDIR(status.st_mode))
        return "folder " + mode;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return "file " + mode + " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

} // namespace

void InstallRootsTest::SetUp()
{
    // A fresh UUID per test keeps tests from sharing folders.
    root = velarix::test::HomeFile("roots-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    for (const auto& [variable, folder] : RootVariables) {
        // The old value must be saved before qputenv overwrites it, so that TearDown can restore
        // it.
        savedEnvironment.insert(variable, qgetenv(variable));
        ASSERT_TRUE(QDir().mkpath(Path(folder)));
        qputenv(variable, QFile::encodeName(Path(folder)));
    }
    SetResourceStringTable({{149, "Installing file "}});
}

void InstallRootsTest::TearDown()
{
    for (auto it = savedEnvironment.cbegin(); it != savedEnvironment.cend(); ++it)
        qputenv(it.key().constData(), it.value());
}

QString InstallRootsTest::Path(const QString& relative) const
{
    return root + "/" + relative;
}

QMap<QString, QString> InstallRootsTest::Snapshot() const
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the root, so snapshots taken under different roots compare equal.
        entries.insert(QDir(root).relativeFilePath(path), Describe(path));
    }
    return entries;
}

QStringList InstallRootsTest::ManifestEntries(char kind) const
{
    QFile file(ManifestPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line is the kind letter, a space and a percent-encoded path; mid(2) skips the first
        // two. For example, "F <root>/opt/a%20b" gives "opt/a b".
        if (line.startsWith(QByteArray(1, kind) + ' '))
            entries << QDir(root).relativeFilePath(QUrl::fromPercentEncoding(line.mid(2)));
    }
    // Sorting makes the result independent of the manifest's order.
    entries.sort();
    return entries;
}

QString InstallRootsTest::Record(const QString& base, const QString& file, const QString& key) const
{
    return QSettings(Path(base + "/Quillmark/" + file + ".conf"), QSettings::IniFormat).value(key).toString();
}

void InstallRootsTest::UseAnotherUsersHomeAndRuntime(bool withCache)
{
    QStringList folders = {Path("user-home"), Path("user-runtime")};
    if (withCache)
        folders << Path("user-home/.cache");
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        // Only root can chown; mode 0700 leaves the folder to its new owner alone.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    }
    for (const auto& [variable, folder] : {std::pair("HOME", folders[0]), std::pair("XDG_RUNTIME_DIR", folders[1])}) {
        // Only the first saved value is kept, so SetUp's original survives a second call.
        if (!savedEnvironment.contains(variable))
            savedEnvironment.insert(variable, qgetenv(variable));
        qputenv(variable, QFile::encodeName(folder));
    }
}

QString InstallRootsTest::UninstallString() const
{
    return Record("config-dirs", "Uninstall", "Quillmark Velarix 3/UninstallString");
}

int InstallRootsTest::RunCommand(const QString& commandLine, const QStringList& answers, const QStringList& prefix,
                                 std::optional<uid_t> user)
{
    const QString folder = Path("prompts");
    QDir().mkpath(folder);
    QFile script(folder + "/script");
    EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One answer per line; the trailing newline completes the last one.
    script.write(answers.join('\n').toUtf8() + '\n');
    script.close();
    // Removing a stale log keeps prompts limited to this run.
    QFile::remove(folder + "/log");
    for (const QString& path : {folder, folder + "/script"}) {
        // The files go to the given user only when that user differs, so the command can read the
        // script and write the log.
        if (user && *user != ::geteuid()) {
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), *user, *user), 0);
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QUILLMARK_PROMPT_SCRIPT", folder + "/script");
    environment.insert("QUILLMARK_PROMPT_LOG", folder + "/log");
    velarix::test::AnswerRootsHomeInPrograms(environment);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The prefix words precede exec; for example, {"A=1"} gives "A=1 exec <command line>". Because
    // exec replaces the shell, the exit code is the command's own.
    process.start("sh", {"-c", prefix.join(' ') + " exec " + commandLine});
    EXPECT_TRUE(process.waitForFinished(60000));
    QFile log(folder + "/log");
    log.open(QIODevice::ReadOnly);
    // Each non-empty log line is one box shown.
    prompts = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QDir(folder).removeRecursively();
    return process.exitCode();
}

QStringList InstallRootsTest::FactorySettings()
{
    QStringList settings;
    QDirIterator it(VELARIX_FACTORY_SETTINGS, {"*.f1s"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        settings << QDir(VELARIX_FACTORY_SETTINGS).relativeFilePath(it.next());
    settings.sort();
    return settings;
}

void RecordingSink::OnInstallEvent(InstallEvent code)
{
    // Every event is kept, in order. Only errors also record the session's current item.
    events.append(static_cast<int>(code));
    if (code != InstallEvent::Error)
        return;
    errors.append(session.currentItem);
    // Setting cancel is how this sink answers No to an error.
    if (cancelOnError)
        session.cancel = true;
}
