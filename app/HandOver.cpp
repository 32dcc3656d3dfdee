#include "app/HandOver.h"

#include "app/HandOverSegment.h"
#include "app/UserLockFile.h"

#include <QDeadlineTimer>
#include <QThread>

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
    segment = std::make_unique<HandOverSegment>(HandOverKey);
    firstCopyLock = std::make_unique<UserLockFile>(HandOverKey);

    const QDeadlineTimer patience(AttachPatienceMs);
    while (!firstCopyLock->TryAcquire()) {
        UserLockFile access(HandOverSegmentLockKey);
        if (!access.Acquire())
            return false;
        if (segment->Exists()) {
            // A collector that ended abnormally left its segment, and no mark: this copy takes over.
            if (firstCopyLock->TryAcquire()) {
                BecomeCollector();
                return false;
            }
            // Files that no longer fit are dropped.
            segment->WriteList(segment->ReadList() + ownFiles);
            return true;
        }
        access.Release();
        if (patience.hasExpired())
            return false;
        QThread::msleep(25);
    }
    UserLockFile access(HandOverSegmentLockKey);
    if (access.Acquire())
        BecomeCollector();
    return false;
}

// This copy collects; called with the segment's lock held. A segment left by a copy that ended
// abnormally keeps the paths waiting in it, and they join this copy's list.
void HandOver::BecomeCollector()
{
    if (segment->Create())
        timer.start(CollectIntervalMs);
}

void HandOver::CheckForClients()
{
    UserLockFile access(HandOverSegmentLockKey);
    if (!segment || !access.Acquire())
        return;
    TakeWaitingFiles();
}

void HandOver::TakeWaitingFiles()
{
    for (const QString& path : segment->ReadList())
        emit FileArrived(path);
    segment->WriteList({});
}

void HandOver::End()
{
    if (segment)
        Release(true);
}

// The collector's mark and segment are given up with the segment's lock held, so a later copy
// either appends before the last collection or finds no collector and runs on its own. A copy
// that does not collect leaves the segment to the one that does.
void HandOver::Release(bool takeWaitingFiles)
{
    timer.stop();
    UserLockFile access(HandOverSegmentLockKey);
    const bool locked = access.Acquire();
    const bool collecting = firstCopyLock && firstCopyLock->IsHeld();
    firstCopyLock.reset();
    if (locked && collecting) {
        if (takeWaitingFiles)
            TakeWaitingFiles();
        segment->Remove();
    }
    segment.reset();
}
