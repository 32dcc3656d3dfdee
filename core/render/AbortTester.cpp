/*
 * Turns an abort seen by IsAborted into RenderAbortException, which ends the running task.
 */
#include "core/render/AbortTester.h"

#include "core/render/RenderAbortException.h"

void AbortTester::TestAbort() const
{
    if (IsAborted())
        throw RenderAbortException();
}
