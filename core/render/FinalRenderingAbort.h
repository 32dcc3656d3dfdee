#pragma once

#include "core/render/AbortTester.h"

// The abort tester of final rendering: one process-wide flag under one process-wide mutex.
// Constructing one clears the flag, so a new render starts un-aborted; the flag then stays set
// from SetFinalRenderingAborted until the next construction.
class FinalRenderingAbort : public AbortTester
{
public:
    FinalRenderingAbort();
    bool IsAborted() const override;
};

// Sets the process-wide abort flag of final rendering.
void SetFinalRenderingAborted();
