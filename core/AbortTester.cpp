/*
 * Throws RenderAbortException when IsAborted() is true, so the calling work unwinds right there.
 */
#include "core/AbortTester.h"

#include "core/RenderAbortException.h"

void AbortTester::TestAbort() const
{
    if (IsAborted())
        throw RenderAbortException();
}
