#include "system/EnvironmentFolders.h"

#include "system/TrustedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cstdio>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The variables of one folder each, with their defaults: a folder below the home (the home itself
// for HOME) or a fixed one.
struct SingleFolder
{
    const char* variable;
    const char* belowHome;
    const char* fixed;
};

constexpr SingleFolder SingleFolders[] = {
    {"HOME", "", nullptr},
    {"XDG_CONFIG_HOME", "/.config", nullptr},
    {"XDG_DATA_HOME", "/.local/share", nullptr},
    {"XDG_CACHE_HOME", "/.cache", nullptr},
    {"XDG_RUNTIME_DIR", nullptr, nullptr},
    {"TMPDIR", nullptr, "/tmp"},
    {"QUILLMARK_OPT_DIR", nullptr, "/opt"},
    {"QUILLMARK_SYSTEM_DATA_DIR", nullptr, "/usr/local/share"},
    {"QUILLMARK_SYSTEM_CONFIG_DIR", nullptr, "/etc/xdg"},
};

struct FolderList
{
    const char* variable;
    const char* fallback;
};

// The defaults that the XDG base directory rules give a list that is unset or has no entry left.
constexpr FolderList FolderLists[] = {{"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
                                      {"XDG_CONFIG_DIRS", "/etc/xdg"}};

// The files that the environment names to the programs: those their scripted prompts read and
// append to.
constexpr const char* NamedFiles[] = {"QUILLMARK_PROMPT_SCRIPT", "QUILLMARK_PROMPT_LOG"};

QString& RootsHomeForTesting()
{
    static QString home;
    return home;
}

QString AbsoluteOrEmpty(const QString& path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

// The home of root's entry in the password database; empty when there is none.
QString RootsHome()
{
    if (!RootsHomeForTesting().isEmpty())
        return RootsHomeForTesting();
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(0, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return AbsoluteOrEmpty(QFile::decodeName(found->pw_dir));
}

// Says on stderr, once for each variable and folder or file, that root does not take it and what it
// takes instead.
void SayNotTaken(const char* variable, const QString& folder, const QString& why, const QString& taken)
{
    static QMutex mutex;
    static QSet<QString> said;
    const QString key = QString::fromLatin1(variable) + '=' + folder;
    const QMutexLocker locker(&mutex);
    if (said.contains(key))
        return;
    said.insert(key);
    const QString instead = taken.isEmpty() ? QStringLiteral("none is used in its place")
                                            : QStringLiteral("%1 is used in its place").arg(taken);
    std::fprintf(stderr, "Running as root, %s=%s is not used (%s); %s\n", variable,
                 QFile::encodeName(folder).constData(), why.toLocal8Bit().constData(),
                 instead.toLocal8Bit().constData());
}

const SingleFolder* FindSingle(const char* variable)
{
    for (const SingleFolder& single : SingleFolders) {
        if (std::strcmp(single.variable, variable) == 0)
            return &single;
    }
    return nullptr;
}

// The folder the variable defaults to with the given home.
QString DefaultFolder(const SingleFolder& single, const QString& home)
{
    if (single.belowHome)
        return home.isEmpty() ? QString() : home + QLatin1String(single.belowHome);
    return single.fixed ? QString::fromLatin1(single.fixed) : QString();
}

// The folder the variable names, or its default with the given home.
QString NamedOrDefault(const SingleFolder& single, const QString& home)
{
    const QString named = AbsoluteOrEmpty(qEnvironmentVariable(single.variable));
    return named.isEmpty() ? DefaultFolder(single, home) : named;
}

QString RootsFolder(const SingleFolder& single)
{
    const QString rootsHome = RootsHome();
    const bool isHome = std::strcmp(single.variable, "HOME") == 0;
    const QString folder = NamedOrDefault(single, isHome ? rootsHome : EnvironmentFolder("HOME"));
    if (folder.isEmpty())
        return {};
    const QString why = WhyFolderIsNotTrusted(folder);
    if (why.isEmpty())
        return folder;
    // Root's own in its place, as plain sudo gives it: the default with root's home.
    QString own = DefaultFolder(single, rootsHome);
    if (!own.isEmpty() && !IsTrustedFolder(own))
        own.clear();
    SayNotTaken(single.variable, folder, why, own);
    return own;
}

const FolderList& FindList(const char* variable)
{
    for (const FolderList& list : FolderLists) {
        if (std::strcmp(list.variable, variable) == 0)
            return list;
    }
    return FolderLists[0];
}

} // namespace

QString EnvironmentFolder(const char* variable)
{
    const SingleFolder* single = FindSingle(variable);
    if (!single)
        return {};
    if (IsRoot())
        return RootsFolder(*single);
    return NamedOrDefault(*single, AbsoluteOrEmpty(qEnvironmentVariable("HOME")));
}

QStringList EnvironmentFolderList(const char* variable)
{
    const FolderList& list = FindList(variable);
    QStringList folders;
    QList<std::pair<QString, QString>> skipped;
    for (const QString& entry : qEnvironmentVariable(list.variable).split(':', Qt::SkipEmptyParts)) {
        const QString folder = AbsoluteOrEmpty(entry);
        const QString why = folder.isEmpty() || !IsRoot() ? QString() : WhyFolderIsNotTrusted(folder);
        if (!why.isEmpty())
            skipped.append({folder, why});
        else if (!folder.isEmpty())
            folders << folder;
    }
    if (folders.isEmpty())
        folders = QString::fromLatin1(list.fallback).split(':');
    for (const auto& [folder, why] : skipped)
        SayNotTaken(list.variable, folder, why, folders.first());
    return folders;
}

void KeepRootInItsOwnFolders()
{
    if (!IsRoot())
        return;
    for (const SingleFolder& single : SingleFolders) {
        if (!qEnvironmentVariableIsSet(single.variable))
            continue;
        const QString folder = EnvironmentFolder(single.variable);
        if (folder.isEmpty())
            qunsetenv(single.variable);
        else if (folder != qEnvironmentVariable(single.variable))
            qputenv(single.variable, QFile::encodeName(folder));
    }
    for (const FolderList& list : FolderLists) {
        if (!qEnvironmentVariableIsSet(list.variable))
            continue;
        const QString folders = EnvironmentFolderList(list.variable).join(':');
        if (folders != qEnvironmentVariable(list.variable))
            qputenv(list.variable, QFile::encodeName(folders));
    }
    for (const char* variable : NamedFiles) {
        const QString file = qEnvironmentVariable(variable);
        if (file.isEmpty())
            continue;
        if (const QString why = WhyFolderIsNotTrusted(QFileInfo(file).absolutePath()); !why.isEmpty()) {
            SayNotTaken(variable, file, why, QString());
            qunsetenv(variable);
        }
    }
}

void SetRootsHomeForTesting(const QString& home)
{
    RootsHomeForTesting() = home;
}
