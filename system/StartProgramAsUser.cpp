#include "system/StartProgramAsUser.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <iterator>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// How long the started program may take to reach its exec.
constexpr int StartLimitMilliseconds = 10000;

// The steps of the forked processes that can fail, in the order they are taken.
enum class ChildStep : int
{
    Fork,
    Session,
    Groups,
    GroupId,
    UserId,
    RootsIds,
    Descriptors,
    Exec,
};

// The steps as the report names them.
constexpr const char* ChildStepNames[] = {"fork",   "setsid",          "setgroups",   "setgid",
                                          "setuid", "drop root's ids", "close_range", "execve"};

// What a forked process writes into the report pipe when a step fails.
struct ChildFailure
{
    ChildStep step;
    int error;
};

// Everything the forked processes use, made before the fork.
struct Prepared
{
    const UserAccount& user;
    const char* program;
    std::vector<char*> arguments;
    std::vector<char*> environment;
    // The writing end of the report pipe, closed on exec, and /dev/null; both above 2.
    int report;
    int null;
};

// The strings as execve takes them, ending with a null pointer; they stay the caller's.
std::vector<char*> ExecList(const QByteArrayList& strings)
{
    std::vector<char*> list;
    for (const QByteArray& string : strings)
        list.push_back(const_cast<char*>(string.constData()));
    list.push_back(nullptr);
    return list;
}

QString Failure(const char* step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

// In a forked process: reports the failed step and ends.
[[noreturn]] void Fail(int report, ChildStep step, int error)
{
    const ChildFailure failure {step, error};
    [[maybe_unused]] const ssize_t written = ::write(report, &failure, sizeof failure);
    ::_exit(127);
}

// True when the process holds her ids alone and can take neither root's user id back nor root's
// group, unless that group is her own.
bool HoldsOnlyHerIds(const UserAccount& user)
{
    return ::getuid() == user.uid && ::geteuid() == user.uid && ::getgid() == user.gid && ::getegid() == user.gid &&
           ::setuid(0) == -1 && (user.gid == 0 || ::setgid(0) == -1);
}

// In the grandchild: becomes the user and execs the program.
[[noreturn]] void BecomeUserAndExec(const Prepared& prepared)
{
    const UserAccount& user = prepared.user;
    if (::setsid() == -1)
        Fail(prepared.report, ChildStep::Session, errno);
    if (::setgroups(user.groups.size(), user.groups.data()) != 0)
        Fail(prepared.report, ChildStep::Groups, errno);
    if (::setgid(user.gid) != 0)
        Fail(prepared.report, ChildStep::GroupId, errno);
    if (::setuid(user.uid) != 0)
        Fail(prepared.report, ChildStep::UserId, errno);
    if (!HoldsOnlyHerIds(user))
        Fail(prepared.report, ChildStep::RootsIds, EPERM);
    if (user.home.isEmpty() || ::chdir(user.home.constData()) != 0) {
        // The root folder, which every user may enter.
        [[maybe_unused]] const int changed = ::chdir("/");
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    for (int standard = 0; standard <= 2; ++standard) {
        if (::dup2(prepared.null, standard) == -1)
            Fail(prepared.report, ChildStep::Descriptors, errno);
    }
    if ((prepared.report > 3 && ::close_range(3, prepared.report - 1, 0) != 0) ||
        ::close_range(prepared.report + 1, ~0U, 0) != 0)
        Fail(prepared.report, ChildStep::Descriptors, errno);
    ::execve(prepared.program, prepared.arguments.data(), prepared.environment.data());
    Fail(prepared.report, ChildStep::Exec, errno);
}

// In the child: forks the grandchild that becomes the user, and ends at once, so that the
// grandchild is never this process's to wait for.
[[noreturn]] void ForkAndEnd(const Prepared& prepared)
{
    const pid_t grandchild = ::fork();
    if (grandchild == -1)
        Fail(prepared.report, ChildStep::Fork, errno);
    if (grandchild == 0)
        BecomeUserAndExec(prepared);
    ::_exit(0);
}

// Waits, bounded, for the report pipe to end (the exec closed it) or to carry a failure; why the
// program did not start, empty when it did.
QString ReadReport(int reading)
{
    const QDeadlineTimer deadline(StartLimitMilliseconds);
    pollfd waiting {reading, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime()))) == -1 && errno == EINTR) {
    }
    if (ready == -1)
        return Failure("poll", errno);
    if (ready == 0)
        return QStringLiteral("it did not start within %1 seconds").arg(StartLimitMilliseconds / 1000);
    ChildFailure failure {};
    ssize_t got = 0;
    while ((got = ::read(reading, &failure, sizeof failure)) == -1 && errno == EINTR) {
    }
    if (got == -1)
        return Failure("read", errno);
    if (got == 0)
        return {};
    const auto step = static_cast<size_t>(failure.step);
    if (got != sizeof failure || step >= std::size(ChildStepNames))
        return QStringLiteral("its start reported nothing that can be read");
    return Failure(ChildStepNames[step], failure.error);
}

// Forks the child that starts the program and reaps it; why the program did not start, empty
// when it did. Closes the writing end of the pipe.
QString ForkAndReport(const Prepared& prepared, int reading)
{
    const pid_t child = ::fork();
    if (child == -1) {
        const int error = errno;
        ::close(prepared.report);
        return Failure("fork", error);
    }
    if (child == 0)
        ForkAndEnd(prepared);
    ::close(prepared.report);
    QString why = ReadReport(reading);
    // The child only forks and ends, so this wait is short.
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    if (why.isEmpty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        why = QStringLiteral("the process that starts it ended abnormally (status %1)").arg(status);
    return why;
}

// The descriptor moved above 2, where the standard ones the grandchild sets cannot meet it, and
// closed on exec; -1 with errno set when it cannot be (or was not) had.
int AboveStandard(int descriptor)
{
    if (descriptor == -1 || descriptor > 2)
        return descriptor;
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return moved;
}

} // namespace

QString StartProgramAsUser(const UserAccount& user, const QByteArray& program, const QByteArrayList& arguments,
                           const QByteArrayList& environment)
{
    const QByteArrayList line = QByteArrayList {program} + arguments;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return Failure("pipe", errno);
    const int reading = AboveStandard(ends[0]);
    const int report = AboveStandard(ends[1]);
    const int null = AboveStandard(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const int error = errno;
    QString why;
    if (reading == -1 || report == -1 || null == -1) {
        why = Failure("a pipe and /dev/null for it", error);
        if (report != -1)
            ::close(report);
    } else {
        why = ForkAndReport(Prepared {user, program.constData(), ExecList(line), ExecList(environment), report, null},
                            reading);
    }
    for (const int descriptor : {reading, null}) {
        if (descriptor != -1)
            ::close(descriptor);
    }
    return why;
}
