#include "app/HandOver.h"

#include "app/HandOverSegment.h"
#include "app/UserLockFile.h"
#include "system/UserRuntimeFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

// Every use of the segment, its making and removal included, happens with the segment's lock held,
// a lock file of the user's own that the system releases with its process. Qt's shared memory is
// not used: its lock is a system semaphore whose key file the first user makes and the last one
// removes again, so copies starting together could find the key gone between two steps, fail to
// make the segment, or wait for good on a semaphore that nobody would release.
namespace {

constexpr int CollectIntervalMs = 25;

// How long a later copy waits for a collecting copy that has marked itself but not yet made its
// segment.
constexpr int AttachPatienceMs = 2000;

// How long a copy waits for the segment's lock that another copy holds, where it waits at all (the
// collector's timer never does): a later copy then runs on its own, and a collector that ends
// leaves the waiting paths to the next one.
constexpr int LockPatienceMs = 2000;

// Names a file of the hand-over that something else stands in place of.
void ReportUnusable(const QString& path)
{
    std::fprintf(stderr, "%s is not a regular file of the user's own; this copy runs on its own\n",
                 QFile::encodeName(path).constData());
}

// True where a file of the hand-over could not be opened for a want that passes (no descriptor or
// no memory to spare), not for what stands in its place.
bool IsPassingShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// Names a file of the hand-over that could not be opened, and why, and what this copy does instead.
void ReportNotOpened(const QString& path, int error, const char* instead)
{
    if (IsPassingShortage(error))
        std::fprintf(stderr, "%s cannot be opened now (%s); %s\n", QFile::encodeName(path).constData(),
                     std::strerror(error), instead);
    else
        std::fprintf(stderr, "%s is not a regular file of the user's own; %s\n", QFile::encodeName(path).constData(),
                     instead);
}

// Names the list that the runtime folder would not let this copy rewrite (no room, no right to
// write), and what this copy does instead.
void ReportUnwritable(const QString& path, const char* instead)
{
    std::fprintf(stderr, "%s cannot be rewritten; %s\n", QFile::encodeName(path).constData(), instead);
}

// Takes the segment's lock within LockPatienceMs; false when it cannot be had.
bool LockSegment(UserLockFile& access)
{
    if (!access.IsUsable()) {
        ReportNotOpened(access.Path(), access.OpenError(), "this copy runs on its own");
        return false;
    }
    return access.AcquireWithin(LockPatienceMs);
}

} // namespace

HandOver::HandOver()
{
    connect(&timer, &QTimer::timeout, this, &HandOver::CheckForClients);
}

HandOver::~HandOver()
{
    if (segment)
        Release(false);
}

bool HandOver::HandOverToRunningInstance(const QStringList& ownFiles)
{
    if (UserRuntimeFolder().isEmpty())
        return false;
    segment = std::make_unique<HandOverSegment>(HandOverKey);
    firstCopyLock = std::make_unique<UserLockFile>(HandOverKey);
    if (!firstCopyLock->IsUsable()) {
        ReportNotOpened(firstCopyLock->Path(), firstCopyLock->OpenError(), "this copy runs on its own");
        return false;
    }

    const QDeadlineTimer patience(AttachPatienceMs);
    while (!firstCopyLock->TryAcquire()) {
        UserLockFile access(HandOverSegmentLockKey);
        if (!LockSegment(access))
            return false;
        if (segment->Find() != HandOverSegment::State::Missing)
            return AppendToCollectorsList(ownFiles);
        access.Release();
        if (patience.hasExpired())
            return false;
        QThread::msleep(25);
    }
    UserLockFile access(HandOverSegmentLockKey);
    if (LockSegment(access))
        BecomeCollector();
    return false;
}

// Called with the segment's lock held when something stands at the segment's path. True when this
// copy's files are handed over (or dropped because they no longer fit); false when they could not
// be written into the list, and this copy runs on its own with them.
bool HandOver::AppendToCollectorsList(const QStringList& ownFiles)
{
    // A collector that ended abnormally left its segment, and no mark: this copy takes over.
    if (firstCopyLock->TryAcquire()) {
        BecomeCollector();
        return false;
    }
    const std::optional<QStringList> waiting = segment->ReadList();
    if (!waiting) {
        ReportNotOpened(segment->Path(), errno, "this copy runs on its own with its files");
        return false;
    }
    // Files that no longer fit are dropped.
    if (segment->WriteList(*waiting + ownFiles) == HandOverSegment::Written::Failed) {
        ReportUnwritable(segment->Path(), "this copy runs on its own with its files");
        return false;
    }
    return true;
}

// This copy collects; called with the segment's lock held. A segment left by a copy that ended
// abnormally keeps the paths waiting in it, and they join this copy's list.
void HandOver::BecomeCollector()
{
    if (segment->Create())
        timer.start(CollectIntervalMs);
    else if (segment->Find() == HandOverSegment::State::Unusable)
        ReportUnusable(segment->Path());
}

void HandOver::CheckForClients()
{
    if (!segment)
        return;
    UserLockFile access(HandOverSegmentLockKey);
    if (!access.IsUsable()) {
        if (!IsPassingShortage(access.OpenError())) {
            ReportUnusable(access.Path());
            timer.stop();
        } else {
            ReportShortageOnce(access.Path(), access.OpenError());
        }
        return;
    }
    if (!access.TryAcquire())
        return;
    switch (TakeWaitingFiles()) {
    case Taking::Taken:
        shortageSaid = false;
        break;
    case Taking::NotNow:
        break;
    case Taking::Failed:
        StopCollecting();
        break;
    }
}

// Names, once until a collection succeeds again, a file of the hand-over that the collector cannot
// open now; it tries again at its next pass.
void HandOver::ReportShortageOnce(const QString& path, int error)
{
    if (shortageSaid)
        return;
    shortageSaid = true;
    ReportNotOpened(path, error, "this copy collects the files waiting in the list at a later pass");
}

// Moves the waiting paths into this copy's list. They leave the list before they are emitted, so
// that none arrives twice; an empty list is left as it is, so that an idle collector writes nothing.
// A list that cannot be opened now (no descriptor or memory to spare) is left as it is for a later
// pass: NotNow. One that something else stands in place of, or that holds paths and cannot be
// rewritten, is named on stderr and nothing of it is emitted: it is left as it is for the next
// collector: Failed.
HandOver::Taking HandOver::TakeWaitingFiles()
{
    const std::optional<QStringList> waiting = segment->ReadList();
    if (!waiting) {
        const int error = errno;
        if (IsPassingShortage(error)) {
            ReportShortageOnce(segment->Path(), error);
            return Taking::NotNow;
        }
        ReportUnusable(segment->Path());
        return Taking::Failed;
    }
    // A list gone missing is made again, so that later copies find the collector; one that cannot be
    // made leaves them to run on their own, as each of them says.
    if (waiting->isEmpty()) {
        segment->Create();
        return Taking::Taken;
    }
    if (segment->WriteList({}) != HandOverSegment::Written::Whole) {
        ReportUnwritable(segment->Path(), "this copy stops collecting and leaves the files waiting in it");
        return Taking::Failed;
    }
    for (const QString& path : *waiting)
        emit FileArrived(path);
    return Taking::Taken;
}

// Called with the segment's lock held. The collector's mark goes as well, so that a later copy does
// not hand its files to a copy that no longer takes them: it becomes the collector itself and takes
// what waits in the list, or runs on its own where the list cannot be used.
void HandOver::StopCollecting()
{
    timer.stop();
    firstCopyLock.reset();
}

void HandOver::End()
{
    if (segment)
        Release(true);
}

// The collector's mark and segment are given up with the segment's lock held, so a later copy
// either appends before the last collection or finds no collector and runs on its own. When the
// lock cannot be had in time, or the list cannot be rewritten, the mark goes all the same and the
// segment stays with the paths waiting in it, which the next collector takes. A copy that does not
// collect leaves the segment to the one that does.
void HandOver::Release(bool takeWaitingFiles)
{
    const bool collecting = IsCollecting();
    timer.stop();
    if (collecting) {
        UserLockFile access(HandOverSegmentLockKey);
        if (LockSegment(access)) {
            firstCopyLock.reset();
            if (!takeWaitingFiles || TakeWaitingFiles() == Taking::Taken)
                segment->Remove();
        }
    }
    firstCopyLock.reset();
    segment.reset();
}
