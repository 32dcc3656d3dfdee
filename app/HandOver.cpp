#include "app/HandOver.h"

#include "app/FirstCopyLock.h"
#include "app/MainWindow.h"
#include "app/PathListCodec.h"

#include <QDeadlineTimer>
#include <QSharedMemory>
#include <QThread>

#include <cstring>
#include <memory>

namespace {

// How long a later copy waits for a collecting copy that has marked itself but not yet made its
// segment.
constexpr int AttachPatienceMs = 2000;

// This copy collects. A new segment is all zeros, which reads as the empty list; a segment left by
// a copy that ended abnormally keeps the paths waiting in it, and they join this copy's list. The
// list is never cleared here: a later copy may already have appended to it.
bool BecomeCollector(MainWindow* window, QSharedMemory& segment, std::unique_ptr<FirstCopyLock> lock)
{
    window->SetFirstCopyLock(std::move(lock));
    if (!segment.isAttached() && !segment.create(HandOverSegmentSize, QSharedMemory::ReadWrite) &&
        !(segment.error() == QSharedMemory::AlreadyExists && segment.attach(QSharedMemory::ReadWrite)))
        return false;
    if (!segment.lock())
        return false;
    segment.unlock();
    window->StartHandOverTimer();
    return false;
}

bool AppendToCollectorList(MainWindow* window, QSharedMemory& segment)
{
    QStringList paths = ReadSegmentList(segment);
    paths += window->GetFileNames();
    WriteSegmentList(segment, paths);
    segment.unlock();
    return true;
}

} // namespace

bool HandOverToRunningInstance(MainWindow* window)
{
    auto* segment = new QSharedMemory(HandOverKey);
    window->SetSharedSegment(segment);
    auto lock = std::make_unique<FirstCopyLock>(HandOverKey);

    const QDeadlineTimer patience(AttachPatienceMs);
    while (!lock->TryAcquire()) {
        if (segment->attach(QSharedMemory::ReadWrite)) {
            if (!segment->lock())
                return false;
            // The collecting copy may have ended its hand-over while this copy attached.
            if (lock->TryAcquire()) {
                segment->unlock();
                return BecomeCollector(window, *segment, std::move(lock));
            }
            return AppendToCollectorList(window, *segment);
        }
        if (patience.hasExpired())
            return false;
        QThread::msleep(25);
    }
    return BecomeCollector(window, *segment, std::move(lock));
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
