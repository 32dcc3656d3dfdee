#pragma once

// Receives the progress of a piece of work, from 0 to 1.
class ProgressUpdateSink
{
public:
    virtual void Update(double progress) = 0;
    virtual ~ProgressUpdateSink() = default;
};
