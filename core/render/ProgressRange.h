#pragma once

#include "core/support/ProgressUpdateSink.h"

// Maps a child's progress 0..1 onto [start, end] of its parent sink.
class ProgressRange : public ProgressUpdateSink
{
public:
    ProgressRange(ProgressUpdateSink* parent, double start, double end);

    // Points an existing range at another parent and span.
    void Retarget(ProgressUpdateSink* parent, double start, double end);

    // Forwards start + (end - start) * progress; without a parent nothing is reported.
    void Update(double progress) override;

private:
    ProgressUpdateSink* parent;
    double start;
    double end;
};
