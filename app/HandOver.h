#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class FirstCopyLock;
class QSharedMemory;

// The shared segment through which later copies of the program hand their files to the first.
inline const QString HandOverKey = QStringLiteral("jc-0d880");
constexpr int HandOverSegmentSize = 0x100000;

// The hand-over of one copy of the program: it owns the shared segment, the collector's mark and
// the timer that collects every 25 ms, and emits each file that a later copy hands over.
class HandOver : public QObject
{
    Q_OBJECT

public:
    HandOver();
    ~HandOver() override;

    // Called once by main after the command-line files are listed. True when this copy must end:
    // a copy that is collecting has taken ownFiles (or dropped them because they no longer fit).
    // False when this copy runs: as the collecting copy with its timer, or on its own when the
    // segment cannot be used.
    bool HandOverToRunningInstance(const QStringList& ownFiles);

    bool HasSegment() const { return segment != nullptr; }
    bool IsCollecting() const { return timer.isActive(); }

signals:
    void FileArrived(const QString& path);

public slots:
    // Takes the files waiting in the segment; a failed lock waits for the next timeout.
    void CheckForClients();
    // Ends collecting for good: the waiting files are taken once more and the segment is released.
    void End();

private:
    bool BecomeCollector();
    bool AppendToCollectorList(const QStringList& ownFiles);
    void TakeWaitingFiles();

    std::unique_ptr<QSharedMemory> segment;
    std::unique_ptr<FirstCopyLock> firstCopyLock;
    QTimer timer;
};

// The list in a locked segment.
QStringList ReadSegmentList(const QSharedMemory& segment);
// Writes paths at the start of a locked segment; false, leaving the segment as it was, when they
// do not fit.
bool WriteSegmentList(QSharedMemory& segment, const QStringList& paths);
