#pragma once

#include "installer/IInstallProgressEventSink.h"
#include "installer/InstallSession.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/types.h>

// A fixture whose program, system data and configuration folders (QUILLMARK_OPT_DIR,
// QUILLMARK_SYSTEM_DATA_DIR, QUILLMARK_SYSTEM_CONFIG_DIR), user folders (XDG_DATA_HOME,
// XDG_CONFIG_HOME, HOME) and TMPDIR are fresh folders below one root per test, restored
// afterwards. The XDG lists stay as they are: what the install writes never follows them.
class InstallRootsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The path below the root, e.g. "opt/Quillmark".
    QString Path(const QString& relative) const;
    QString ProgramFolder() const { return Path("opt/Quillmark/Velarix 3"); }
    QString SortwickFolder() const { return Path("opt/Quillmark/Sortwick"); }
    QString DataFolder() const { return Path("data-dirs/Quillmark/Velarix 3"); }
    QString DesktopEntry() const { return Path("data-dirs/applications/quillmark-velarix3.desktop"); }
    // The product icon of the given size in the icon theme.
    QString ProductIcon(int size = 128) const
    {
        return Path(QString("data-dirs/icons/hicolor/%1x%1/apps/quillmark-velarix3.png").arg(size));
    }
    static constexpr int ProductIconSizes[] = {16, 32, 48, 64, 128};
    QString ManifestPath() const { return Path("config-dirs/Quillmark/Quillmark Velarix 3.manifest"); }

    // Every entry below the root by its relative path: the kind, the permission bits and the
    // content's digest (a link's target).
    QMap<QString, QString> Snapshot() const;

    // The manifest's files ('F') or folders ('D'), relative to the root.
    QStringList ManifestEntries(char kind) const;

    // A value of the user ("config-home") or machine ("config-dirs") records.
    QString Record(const QString& base, const QString& file, const QString& key) const;

    // The command line of the product's uninstall entry in the machine records.
    QString UninstallString() const;

    // Runs the command line through a shell, as a desktop does, in this process's environment,
    // answering every box from the answers; the exit code. The boxes shown are in prompts. The
    // prompts' files lie in a folder of the user who runs the command: the user given (only root
    // can give them to another), else the one who runs the test.
    int RunCommand(const QString& commandLine, const QStringList& answers, const QStringList& prefix = {},
                   std::optional<uid_t> user = std::nullopt);

    // The relative paths of the factory settings that the payload carries.
    static QStringList FactorySettings();

    // As root run with another user's environment (sudo -E): HOME and XDG_RUNTIME_DIR name the
    // folders "user-home" (with the cache folder ".cache" of its own when withCache) and
    // "user-runtime" of the user nobody. Only root can give a folder to another user.
    void UseAnotherUsersHomeAndRuntime(bool withCache);

    QString root;
    QStringList prompts;

private:
    QMap<QByteArray, QByteArray> savedEnvironment;
};

// Records the events and answers errors: No (the session's cancel flag) when cancelOnError.
class RecordingSink : public IInstallProgressEventSink
{
public:
    explicit RecordingSink(InstallSession& session)
        : session(session)
    {
    }

    void OnInstallEvent(InstallEvent code) override;

    InstallSession& session;
    QList<int> events;
    QStringList errors;
    bool cancelOnError = false;
};
