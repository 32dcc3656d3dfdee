#pragma once

#include "core/support/ClaimedPoolWork.h"
#include "core/support/QMResult.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A run of pieces on the worker pool whose end is reported to the thread that made it: each
// piece's result is folded in under a lock as it ends, and the last piece to end posts the end to
// this object's thread, which emits Finished once per run. The pool may not take a piece, or take it
// and never start it, so a piece that no pool thread has started is run on this object's thread from
// its event loop once it is overdue (ClaimedPoolWork's rule): the run ends with the same result, only
// later. Create, use and destroy it on one thread, which runs an event loop. One run follows the
// other: a run starts once the pieces of the one before it have ended, and the end of an earlier run
// is never reported.
class PoolRun : public QObject
{
    Q_OBJECT

public:
    using Piece = std::function<QMResult()>;
    using Reduce = void (*)(QMResult& reduced, QMResult result);

    // Runs whose results fold into initial through reduce. Pieces must not throw.
    PoolRun(Reduce reduce, QMResult initial);
    // Drops the pieces no thread has started and waits for the others.
    ~PoolRun() override;

    PoolRun(const PoolRun&) = delete;
    PoolRun& operator=(const PoolRun&) = delete;

    // Hands the pieces to the pool; Finished follows once every one has ended or been dropped. A run
    // still under way is cancelled first, and its started pieces waited for; its end is never
    // reported. Raises std::bad_alloc (the run then is cancelled and its started pieces waited for).
    void Start(std::vector<Piece> pieces);
    // Drops the pieces no thread has started; the run still ends, with Finished, once the others
    // have. Does nothing when no run is under way.
    void Cancel();
    // Waits until every piece that a pool thread has started has ended. Call after Cancel.
    void WaitForStarted();

    // True from Start until the run's Finished has been emitted.
    bool IsRunning() const { return running; }
    // The current run was cancelled before it ended.
    bool IsCanceled() const { return canceled; }
    // The folded result of the pieces that ran (read once the run has ended).
    QMResult Result() const;

signals:
    void Finished();

private:
    Q_INVOKABLE void EndRun(int number);
    void PieceEnded(int number, QMResult result);
    // Posts EndRun(number) to this object's thread.
    void PostEnd(int number);
    void RunOverduePiece();

    const Reduce reduce;
    const QMResult initial;
    mutable std::mutex mutex;
    QMResult reduced;
    int remaining = 0; // pieces of the current run not ended or dropped
    int runNumber = 0;
    bool running = false;
    bool canceled = false;
    QTimer overdueCheck;
    std::unique_ptr<ClaimedPoolWork> pieces; // last, so that the pieces that began end before the rest goes
};
