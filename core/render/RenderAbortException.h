#pragma once

#include "core/render/RenderException.h"

// The user cancelled the render; raised by AbortTester::TestAbort.
class RenderAbortException : public RenderException
{
};
