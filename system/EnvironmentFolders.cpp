#include "system/EnvironmentFolders.h"

#include "system/EnvironmentFile.h"
#include "system/TrustedFolder.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcessEnvironment>
#include <QSet>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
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
    {"XDG_STATE_HOME", "/.local/state", nullptr},
    {"XDG_RUNTIME_DIR", nullptr, nullptr},
    {"TMPDIR", nullptr, "/tmp"},
    {"QUILLMARK_OPT_DIR", nullptr, "/opt"},
    {"QUILLMARK_SYSTEM_DATA_DIR", nullptr, "/usr/local/share"},
    {"QUILLMARK_SYSTEM_CONFIG_DIR", nullptr, "/etc/xdg"},
};

// The seams of the project's own among them, fixed system folders that the tests move: root keeps
// each only where the rule trusts it and otherwise removes it, so that its fixed folder applies.
// Root sets each of the others to its answer, whether it was set or not.
constexpr const char* Seams[] = {"QUILLMARK_OPT_DIR", "QUILLMARK_SYSTEM_DATA_DIR", "QUILLMARK_SYSTEM_CONFIG_DIR"};

struct FolderList
{
    const char* variable;
    const char* fallback;
};

// The defaults that the XDG base directory rules give a list that is unset or has no entry left.
constexpr FolderList FolderLists[] = {{"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
                                      {"XDG_CONFIG_DIRS", "/etc/xdg"}};

// The lists of folders of which root keeps only the entries the rule trusts, in order: those above,
// and the folders programs are looked for in (no program of another user's runs as root).
constexpr const char* KeptEntryLists[] = {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "PATH"};

// The files that the environment names to the programs: those their scripted prompts read and
// append to.
constexpr const char* NamedFiles[] = {"QUILLMARK_PROMPT_SCRIPT", "QUILLMARK_PROMPT_LOG"};

// The other variables that root keeps, besides the locale's LC_*: what the display, the language,
// the terminal and the accessibility of root's windows need, none of which loads code or names a
// folder to be written. Everything else goes, among it every variable through which Qt, GLib/GTK,
// the dynamic loader or a desktop's helpers load code (LoadingVariables).
constexpr const char* KeptVariables[] = {
    // The display and the right to reach it.
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "XAUTHORITY",
    // Language, terminal and time zone (TZ only as a zone of the system's, IsSystemTimeZone).
    "LANG",
    "LANGUAGE",
    "TERM",
    "TZ",
    // Qt's platform and scale.
    "QT_QPA_PLATFORM",
    "QT_SCALE_FACTOR",
    // The accessibility switches and buses, so that a screen reader reaches root's windows, and the
    // session bus.
    "QT_ACCESSIBILITY",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
    "NO_AT_BRIDGE",
    "AT_SPI_BUS_ADDRESS",
    "DBUS_SESSION_BUS_ADDRESS",
    // The desktop: the opener (xdg-open) picks the desktop's own tool by them.
    "XDG_CURRENT_DESKTOP",
    "XDG_SESSION_TYPE",
    // The seams of the project's tests: the messaging service's address (an address, no file), and
    // the password database that a test preloads in place of the system's: read at every look-up,
    // so without them root's home would turn into the machine's own mid-run. Without the preload,
    // which the dynamic loader takes only at the start, they do nothing.
    "VELARIX_MESSAGING_HOST",
    "NSS_WRAPPER_PASSWD",
    "NSS_WRAPPER_GROUP",
};

// The variables through which Qt, GLib/GTK and the dynamic loader load code: the line on stderr
// names those that root dropped.
constexpr const char* LoadingVariables[] = {
    "QT_PLUGIN_PATH",       "QT_QPA_PLATFORM_PLUGIN_PATH",
    "QT_QPA_PLATFORMTHEME", "QT_QPA_GENERIC_PLUGINS",
    "QT_STYLE_OVERRIDE",    "QML2_IMPORT_PATH",
    "QML_IMPORT_PATH",      "GIO_EXTRA_MODULES",
    "GIO_MODULE_DIR",       "GTK_MODULES",
    "GTK3_MODULES",         "GTK_PATH",
    "GTK_EXE_PREFIX",       "LD_PRELOAD",
    "LD_LIBRARY_PATH",
};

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

// True when the list names the variable.
template <std::size_t Size>
bool IsNamedIn(const QString& variable, const char* const (&list)[Size])
{
    return std::any_of(std::begin(list), std::end(list),
                       [&variable](const char* listed) { return variable == QLatin1String(listed); });
}

// Root's answer for one variable: the folder it takes, and when it does not take the folder that
// the variable names (or its default with the environment's home), that folder and why not.
struct RootsAnswer
{
    QString folder;
    QString notTaken;
    QString why;
};

RootsAnswer AnswerForRoot(const SingleFolder& single)
{
    const QString rootsHome = RootsHome();
    const bool isHome = std::strcmp(single.variable, "HOME") == 0;
    const QString folder = NamedOrDefault(single, isHome ? rootsHome : AnswerForRoot(*FindSingle("HOME")).folder);
    // Root's own, as plain sudo gives it: the default with root's home.
    QString own = DefaultFolder(single, rootsHome);
    if (!own.isEmpty() && !IsTrustedFolder(own))
        own.clear();
    if (folder.isEmpty() || folder == own)
        return {folder, {}, {}};
    const QString why = WhyNamedFolderIsNotTrusted(folder);
    if (why.isEmpty())
        return {folder, {}, {}};
    return {own, folder, why};
}

// The absolute entries of the list that this process takes, in order; with the entries root does
// not take, and why, in skipped.
QStringList TakenEntries(const char* variable, QList<std::pair<QString, QString>>* skipped)
{
    QStringList folders;
    for (const QString& entry : qEnvironmentVariable(variable).split(':', Qt::SkipEmptyParts)) {
        const QString folder = AbsoluteOrEmpty(entry);
        const QString why = folder.isEmpty() || !IsRoot() ? QString() : WhyNamedFolderIsNotTrusted(folder);
        if (!why.isEmpty() && skipped)
            skipped->append({folder, why});
        else if (why.isEmpty() && !folder.isEmpty())
            folders << folder;
    }
    return folders;
}

const FolderList& FindList(const char* variable)
{
    for (const FolderList& list : FolderLists) {
        if (std::strcmp(list.variable, variable) == 0)
            return list;
    }
    return FolderLists[0];
}

// True for the variables that root answers itself: the folders, the lists and the named files.
bool IsAnswered(const QString& name)
{
    return std::any_of(std::begin(SingleFolders), std::end(SingleFolders),
                       [&name](const SingleFolder& single) { return name == QLatin1String(single.variable); }) ||
           IsNamedIn(name, KeptEntryLists) || IsNamedIn(name, NamedFiles);
}

// True when TZ names a zone of the system's: a rule, or a zone file of the system's zone folder;
// never a file of a path that another user controls, nor one reached from that folder by "..".
bool IsSystemTimeZone()
{
    QString zone = qEnvironmentVariable("TZ");
    if (zone.startsWith(':'))
        zone.remove(0, 1);
    if (zone.split('/').contains(QStringLiteral("..")))
        return false;
    return !QDir::isAbsolutePath(zone) || WhyNamedFolderIsNotTrusted(zone.left(zone.lastIndexOf('/') + 1)).isEmpty();
}

// True when root keeps the variable among the others.
bool IsKept(const QString& name)
{
    const bool listed = name.startsWith(QLatin1String("LC_")) || IsNamedIn(name, KeptVariables);
    return listed && (name != QLatin1String("TZ") || IsSystemTimeZone());
}

// Removes every variable that root neither answers itself nor keeps; the names of those that load
// code, in order.
QStringList DropOtherVariables()
{
    QStringList dropped;
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        if (IsAnswered(name) || IsKept(name))
            continue;
        qunsetenv(name.toLocal8Bit().constData());
        if (IsNamedIn(name, LoadingVariables))
            dropped << name;
    }
    return dropped;
}

// Says in one line which variables root replaced with its own answer, which it removed, and which
// of those that load code it dropped; nothing when there are none.
void SayRootsEnvironment(const QStringList& replaced, const QStringList& removed, const QStringList& dropped)
{
    const std::pair<const char*, QStringList> changes[] = {
        {"replaced", replaced}, {"removed", removed}, {"dropped", dropped}};
    QStringList parts;
    for (const auto& [what, names] : changes) {
        if (!names.isEmpty())
            parts << QLatin1String(what) + ' ' + names.join(QStringLiteral(", "));
    }
    if (!parts.isEmpty())
        std::fprintf(stderr, "Running as root with root's own environment: %s\n",
                     parts.join(QStringLiteral("; ")).toLocal8Bit().constData());
}

} // namespace

QString EnvironmentFolder(const char* variable)
{
    const SingleFolder* single = FindSingle(variable);
    if (!single)
        return {};
    if (IsRoot()) {
        const RootsAnswer answer = AnswerForRoot(*single);
        if (!answer.why.isEmpty())
            SayNotTaken(single->variable, answer.notTaken, answer.why, answer.folder);
        return answer.folder;
    }
    return NamedOrDefault(*single, AbsoluteOrEmpty(qEnvironmentVariable("HOME")));
}

QStringList EnvironmentFolderList(const char* variable)
{
    const FolderList& list = FindList(variable);
    QList<std::pair<QString, QString>> skipped;
    QStringList folders = TakenEntries(list.variable, &skipped);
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
    QStringList replaced;
    QStringList removed;
    const auto set = [&replaced](const char* variable, const QString& value) {
        if (qEnvironmentVariableIsSet(variable) && qEnvironmentVariable(variable) != value)
            replaced << QString::fromLatin1(variable);
        qputenv(variable, QFile::encodeName(value));
    };
    const auto remove = [&removed](const char* variable) {
        if (qEnvironmentVariableIsSet(variable))
            removed << QString::fromLatin1(variable);
        qunsetenv(variable);
    };
    // Each answer depends on HOME as the environment names it: all are found before any is set.
    std::vector<std::pair<const SingleFolder*, RootsAnswer>> answers;
    for (const SingleFolder& single : SingleFolders)
        answers.emplace_back(&single, AnswerForRoot(single));
    for (const auto& [single, answer] : answers) {
        const bool seam = IsNamedIn(QLatin1String(single->variable), Seams);
        if (seam && !qEnvironmentVariableIsSet(single->variable))
            continue;
        if (answer.folder.isEmpty() || (seam && !answer.why.isEmpty()))
            remove(single->variable);
        else
            set(single->variable, answer.folder);
    }
    for (const char* variable : KeptEntryLists) {
        const QStringList entries = TakenEntries(variable, nullptr);
        if (entries.isEmpty())
            remove(variable);
        else
            set(variable, entries.join(':'));
    }
    for (const char* variable : NamedFiles) {
        if (!qEnvironmentVariableIsEmpty(variable) &&
            !WhyEnvironmentFileIsNotTrusted(qEnvironmentVariable(variable)).isEmpty())
            remove(variable);
    }
    SayRootsEnvironment(replaced, removed, DropOtherVariables());
}

void SetRootsHomeForTesting(const QString& home)
{
    RootsHomeForTesting() = home;
}
