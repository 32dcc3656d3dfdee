#include "system/EnvironmentFolders.h"

#include "system/ElevationMarks.h"
#include "system/RootsPasswordEntry.h"
#include "system/SystemFolders.h"
#include "system/TrustedFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The variables of one folder each, with their defaults: a folder below the home (the home itself
// for HOME) or a fixed one. A seam of the project's own moves a system folder for the tests: root
// keeps it only where it is taken and otherwise removes it, so that its fixed folder applies; root
// sets each of the others to its answer, whether it was set or not.
struct SingleFolder
{
    const char* variable;
    const char* belowHome;
    const char* fixed;
    bool seam;
};

constexpr SingleFolder SingleFolders[] = {
    {"HOME", "", nullptr, false},
    {"XDG_CONFIG_HOME", "/.config", nullptr, false},
    {"XDG_DATA_HOME", "/.local/share", nullptr, false},
    {"XDG_CACHE_HOME", "/.cache", nullptr, false},
    {"XDG_STATE_HOME", "/.local/state", nullptr, false},
    {"XDG_RUNTIME_DIR", nullptr, nullptr, false},
    {"TMPDIR", nullptr, "/tmp", false},
    {"QUILLMARK_OPT_DIR", nullptr, SystemFolders::ProgramFiles, true},
    {"QUILLMARK_SYSTEM_DATA_DIR", nullptr, SystemFolders::Data, true},
    {"QUILLMARK_SYSTEM_CONFIG_DIR", nullptr, SystemFolders::Config, true},
};

struct FolderList
{
    const char* variable;
    const char* fallback;
};

// The defaults that the XDG base directory rules give a list that is unset or has no entry left.
constexpr FolderList FolderLists[] = {{"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
                                      {"XDG_CONFIG_DIRS", "/etc/xdg"}};

// What root sets a list of folders to where none of its entries, nor of its defaults, is left: a
// name below which no user but root can make a folder. An unset list would make Qt's look-ups fall
// back to the defaults unjudged.
constexpr char NoFolders[] = "/dev/null";

// The lists of folders of which root keeps only the entries the rule trusts, in order: those above,
// and the folders programs are looked for in (no program of another user's runs as root).
constexpr const char* KeptEntryLists[] = {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "PATH"};

// What root's start-up set the folder variables and lists to (no value: removed), by name.
using Settled = QMap<QByteArray, std::optional<QByteArray>>;

QMutex settledMutex;

Settled& SettledVariables()
{
    static Settled settled;
    return settled;
}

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

std::optional<QByteArray> CurrentValue(const char* variable)
{
    if (!qEnvironmentVariableIsSet(variable))
        return std::nullopt;
    return qgetenv(variable);
}

// True when the start-up settled each of the variables and the environment still holds what it set.
bool IsStillSettled(std::initializer_list<const char*> variables)
{
    const QMutexLocker locker(&settledMutex);
    const Settled& settled = SettledVariables();
    return std::all_of(variables.begin(), variables.end(), [&settled](const char* variable) {
        const auto found = settled.constFind(QByteArray(variable));
        return found != settled.constEnd() && *found == CurrentValue(variable);
    });
}

// The home of root's entry in the password database; empty when there is none.
QString RootsHome()
{
    if (!RootsHomeForTesting().isEmpty())
        return RootsHomeForTesting();
    const std::optional<UserAccount> root = ReadRootsPasswordEntry();
    return root ? AbsoluteOrEmpty(QFile::decodeName(root->home)) : QString();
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

// Root's answer for one variable: the folder it takes, and when it does not take the folder that
// the variable names (or its default with the environment's home), that folder and why not.
struct RootsAnswer
{
    QString folder;
    QString notTaken;
    QString why;
};

// A seam is taken where the rule trusts it, and only in root's own environment; otherwise the
// system's own folder stands.
RootsAnswer AnswerForSeam(const SingleFolder& seam)
{
    const QString fixed = QString::fromLatin1(seam.fixed);
    const QString named = NamedOrDefault(seam, QString());
    if (named == fixed)
        return {fixed, {}, {}};
    const QString why = IsStartedThroughElevation()
                            ? QStringLiteral("a seam of the tests, never taken under sudo, pkexec, doas or su")
                            : WhyNamedFolderIsNotTrusted(named);
    return why.isEmpty() ? RootsAnswer {named, {}, {}} : RootsAnswer {fixed, named, why};
}

RootsAnswer AnswerForRoot(const SingleFolder& single)
{
    if (single.seam)
        return AnswerForSeam(single);
    const QString rootsHome = RootsHome();
    const bool isHome = std::strcmp(single.variable, "HOME") == 0;
    const QString folder = NamedOrDefault(single, isHome ? rootsHome : AnswerForRoot(*FindSingle("HOME")).folder);
    // Root's own, as plain sudo gives it: the default with root's home.
    QString own = DefaultFolder(single, rootsHome);
    if (!own.isEmpty() && !IsTrustedFolder(own))
        own.clear();
    if (folder.isEmpty() || folder == own)
        return {folder, {}, {}};
    // Another user started root with her environment: none of its folders is root's choice.
    const QString why = IsStartedThroughElevation()
                            ? QStringLiteral("the start was elevated by sudo, pkexec, doas or su")
                            : WhyNamedFolderIsNotTrusted(folder);
    if (why.isEmpty())
        return {folder, {}, {}};
    return {own, folder, why};
}

// The absolute entries of the list that this process takes, in order; with the entries root does
// not take, and why, in skipped. Root judges each entry unless it was judged when the start-up
// settled the list.
QStringList TakenEntries(const QString& list, bool judged, QList<std::pair<QString, QString>>* skipped)
{
    QStringList folders;
    for (const QString& entry : list.split(':', Qt::SkipEmptyParts)) {
        const QString folder = AbsoluteOrEmpty(entry);
        const QString why = folder.isEmpty() || !judged ? QString() : WhyNamedFolderIsNotTrusted(folder);
        if (!why.isEmpty() && skipped)
            skipped->append({folder, why});
        else if (why.isEmpty() && !folder.isEmpty())
            folders << folder;
    }
    return folders;
}

const FolderList* FindList(const char* variable)
{
    const auto found = std::find_if(std::begin(FolderLists), std::end(FolderLists), [variable](const FolderList& list) {
        return std::strcmp(list.variable, variable) == 0;
    });
    return found == std::end(FolderLists) ? nullptr : found;
}

// The entries the list takes: those the variable names, or the list's defaults (if it has any) when
// none is left; each judged when judged is set, the entries not taken added to skipped.
QStringList TakenOrDefaultEntries(const char* variable, bool judged, QList<std::pair<QString, QString>>* skipped)
{
    const QStringList named = TakenEntries(qEnvironmentVariable(variable), judged, skipped);
    const FolderList* list = FindList(variable);
    if (!named.isEmpty() || !list)
        return named;
    return TakenEntries(QString::fromLatin1(list->fallback), judged, skipped);
}

// True when the list names the variable.
template <std::size_t Size>
bool IsNamedIn(const QString& variable, const char* const (&list)[Size])
{
    return std::any_of(std::begin(list), std::end(list),
                       [&variable](const char* listed) { return variable == QLatin1String(listed); });
}

} // namespace

QString EnvironmentFolder(const char* variable)
{
    const SingleFolder* single = FindSingle(variable);
    if (!single)
        return {};
    if (IsRoot() && !IsStillSettled({"HOME", single->variable})) {
        const RootsAnswer answer = AnswerForRoot(*single);
        if (!answer.why.isEmpty())
            SayNotTaken(single->variable, answer.notTaken, answer.why, answer.folder);
        return answer.folder;
    }
    return NamedOrDefault(*single, AbsoluteOrEmpty(qEnvironmentVariable("HOME")));
}

QStringList EnvironmentFolderList(const char* variable)
{
    if (!FindList(variable))
        return {};
    // Root's start-up settled the list, its defaults judged where none was left: it is read back.
    if (IsRoot() && IsStillSettled({variable})) {
        const QString settled = qEnvironmentVariable(variable);
        return settled == QLatin1String(NoFolders) ? QStringList() : TakenEntries(settled, false, nullptr);
    }
    // Root judges the defaults as it judges a given entry: they are folders of the system's, which
    // another user may still have been given to write.
    QList<std::pair<QString, QString>> skipped;
    const QStringList folders = TakenOrDefaultEntries(variable, IsRoot(), &skipped);
    for (const auto& [folder, why] : skipped)
        SayNotTaken(variable, folder, why, folders.value(0));
    return folders;
}

bool IsFolderVariable(const QString& name)
{
    return std::any_of(std::begin(SingleFolders), std::end(SingleFolders),
                       [&name](const SingleFolder& single) { return name == QLatin1String(single.variable); }) ||
           IsNamedIn(name, KeptEntryLists);
}

void SettleRootsFolders(QStringList& replaced, QStringList& removed)
{
    {
        const QMutexLocker locker(&settledMutex);
        SettledVariables().clear();
    }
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
        if (single->seam && !qEnvironmentVariableIsSet(single->variable))
            continue;
        if (answer.folder.isEmpty() || (single->seam && !answer.why.isEmpty()))
            remove(single->variable);
        else
            set(single->variable, answer.folder);
    }
    for (const char* variable : KeptEntryLists) {
        const bool folderList = FindList(variable) != nullptr;
        QList<std::pair<QString, QString>> skipped;
        const QStringList entries = TakenOrDefaultEntries(variable, true, folderList ? &skipped : nullptr);
        for (const auto& [folder, why] : skipped)
            SayNotTaken(variable, folder, why, entries.value(0));
        if (!entries.isEmpty())
            set(variable, entries.join(':'));
        else if (folderList)
            set(variable, QString::fromLatin1(NoFolders));
        else
            remove(variable);
    }
    const QMutexLocker locker(&settledMutex);
    for (const SingleFolder& single : SingleFolders)
        SettledVariables().insert(single.variable, CurrentValue(single.variable));
    for (const char* variable : KeptEntryLists)
        SettledVariables().insert(variable, CurrentValue(variable));
}

void SetRootsHomeForTesting(const QString& home)
{
    RootsHomeForTesting() = home;
}
