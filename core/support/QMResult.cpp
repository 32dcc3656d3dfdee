/*
 * Two ways of folding job results: ReduceRenderResult keeps the most severe code seen, while
 * ReduceResizeResult turns any cancelled or failed job into a failure.
 */
#include "core/support/QMResult.h"

void ReduceRenderResult(QMResult& reduced, QMResult result)
{
    switch (result.Code()) {
    case QMResult::OutOfMemory:
        reduced = QMResult::OutOfMemory;
        break;
    case QMResult::Failed:
        if (reduced == QMResult::Done || reduced == QMResult::Cancelled)
            reduced = QMResult::Failed;
        break;
    case QMResult::Cancelled:
        if (reduced == QMResult::Done)
            reduced = QMResult::Cancelled;
        break;
    // Done and every other code leave the reduced result as it is.
    default:
        break;
    }
}

void ReduceResizeResult(QMResult& combined, QMResult job)
{
    if (job == QMResult::OutOfMemory)
        combined = QMResult::OutOfMemory;
    else if (job == QMResult::Failed || job == QMResult::Cancelled)
        combined = QMResult::Failed;
}
