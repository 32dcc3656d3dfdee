#pragma once

// Tells a render whether it has been cancelled. Tasks call TestAbort at the start of every row.
class AbortTester
{
public:
    virtual bool IsAborted() const = 0;
    // Raises RenderAbortException when aborted.
    virtual void TestAbort() const;
    virtual ~AbortTester() = default;
};
