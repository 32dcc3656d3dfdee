#pragma once

#include "core/RenderException.h"

// The user cancelled the render; raised by AbortTester::TestAbort.
class RenderAbortException : public RenderException
{
};
