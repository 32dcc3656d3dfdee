#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class HandOverSegment;
class UserLockFile;

// The segment through which later copies of the program hand their files to the first
// (HandOverSegment).
inline const QString HandOverKey = QStringLiteral("jc-0d880");
// The key of the lock file held around every use of the segment, its making and removal included
// (UserLockFile).
inline const QString HandOverSegmentLockKey = HandOverKey + QStringLiteral("-segment");

// The hand-over of one copy of the program: it owns the segment, the collector's mark and
// the timer that collects every 25 ms, and emits each file that a later copy hands over.
// Without a runtime folder of the user's own there is no hand-over; when anything but a regular
// file of the user's own stands in place of one of its files, this copy names that file on stderr
// and runs on its own without the timer, as a copy that cannot take the segment's lock does. When
// the runtime folder takes no new list (no room, no right to write), a later copy runs on its own
// with its files, and the collector stops collecting once paths wait in the list that it cannot
// take out of it; each says so on stderr. A file that cannot be opened now (no descriptor or memory
// to spare) makes a later copy run on its own with its files, and the collector collect at a later
// pass; each says so on stderr, the collector once until it collects again.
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
    // Takes the files waiting in the segment; a lock held elsewhere is not waited for: the next
    // timeout tries again.
    void CheckForClients();
    // Ends collecting for good: the waiting files are taken once more and the segment is released.
    void End();

private:
    // What a collection did with the waiting paths.
    enum class Taking
    {
        Taken,  // handed on, or none waited
        NotNow, // left in the list for a later pass: it cannot be opened now
        Failed, // left in the list for the next collector
    };

    bool AppendToCollectorsList(const QStringList& ownFiles);
    void BecomeCollector();
    Taking TakeWaitingFiles();
    void ReportShortageOnce(const QString& path, int error);
    void StopCollecting();
    void Release(bool takeWaitingFiles);

    std::unique_ptr<HandOverSegment> segment;
    std::unique_ptr<UserLockFile> firstCopyLock;
    QTimer timer;
    bool shortageSaid = false; // a file that cannot be opened now is named once until a collection succeeds
};
