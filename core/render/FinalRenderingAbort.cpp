/*
 * Keeps final rendering's abort flag in one file-level variable guarded by one mutex, so tasks on
 * pool threads read what the GUI thread sets.
 */
#include "core/render/FinalRenderingAbort.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex abortMutex;
bool finalRenderingAborted = false;

void SetAbortFlag(bool aborted)
{
    QMutexLocker lock(&abortMutex);
    finalRenderingAborted = aborted;
}

} // namespace

FinalRenderingAbort::FinalRenderingAbort()
{
    SetAbortFlag(false);
}

bool FinalRenderingAbort::IsAborted() const
{
    QMutexLocker lock(&abortMutex);
    return finalRenderingAborted;
}

void SetFinalRenderingAborted()
{
    SetAbortFlag(true);
}
