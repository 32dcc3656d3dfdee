#include "app/HandOver.h"

#include "app/FirstCopyLock.h"
#include "app/PathListCodec.h"

#include <QDeadlineTimer>
#include <QSharedMemory>
#include <QThread>

#include <cstring>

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
    segment.reset();
    firstCopyLock.reset();
}

bool HandOver::HandOverToRunningInstance(const QStringList& ownFiles)
{
    segment = std::make_unique<QSharedMemory>(HandOverKey);
    firstCopyLock = std::make_unique<FirstCopyLock>(HandOverKey);

    const QDeadlineTimer patience(AttachPatienceMs);
    while (!firstCopyLock->TryAcquire()) {
        if (segment->attach(QSharedMemory::ReadWrite)) {
            if (!segment->lock())
                return false;
            // The collecting copy may have ended its hand-over while this copy attached.
            if (firstCopyLock->TryAcquire()) {
                segment->unlock();
                return BecomeCollector();
            }
            return AppendToCollectorList(ownFiles);
        }
        if (patience.hasExpired())
            return false;
        QThread::msleep(25);
    }
    return BecomeCollector();
}

// This copy collects. A new segment is all zeros, which reads as the empty list; a segment left by
// a copy that ended abnormally keeps the paths waiting in it, and they join this copy's list. The
// list is never cleared here: a later copy may already have appended to it.
bool HandOver::BecomeCollector()
{
    if (!segment->isAttached() && !segment->create(HandOverSegmentSize, QSharedMemory::ReadWrite) &&
        !(segment->error() == QSharedMemory::AlreadyExists && segment->attach(QSharedMemory::ReadWrite)))
        return false;
    if (!segment->lock())
        return false;
    segment->unlock();
    timer.start(CollectIntervalMs);
    return false;
}

bool HandOver::AppendToCollectorList(const QStringList& ownFiles)
{
    QStringList paths = ReadSegmentList(*segment);
    paths += ownFiles;
    WriteSegmentList(*segment, paths);
    segment->unlock();
    return true;
}

void HandOver::CheckForClients()
{
    if (!segment || !segment->lock())
        return;
    TakeWaitingFiles();
    segment->unlock();
}

void HandOver::TakeWaitingFiles()
{
    for (const QString& path : ReadSegmentList(*segment))
        emit FileArrived(path);
    WriteSegmentList(*segment, {});
}

// The collector's mark is given up while the segment is locked, so a later copy either appends
// before the last collection or finds no collector and runs on its own.
void HandOver::End()
{
    if (!segment)
        return;
    timer.stop();
    if (segment->lock()) {
        firstCopyLock.reset();
        TakeWaitingFiles();
        segment->unlock();
    }
    firstCopyLock.reset();
    segment.reset();
}

QStringList ReadSegmentList(const QSharedMemory& segment)
{
    return DecodePathList(static_cast<const char*>(segment.constData()), segment.size());
}

bool WriteSegmentList(QSharedMemory& segment, const QStringList& paths)
{
    const QByteArray bytes = EncodePathList(paths);
    if (bytes.size() > segment.size())
        return false;
    std::memcpy(segment.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}
