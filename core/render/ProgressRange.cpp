/*
 * Forwards a child's progress to a parent sink after mapping it linearly into the child's span.
 */
#include "core/render/ProgressRange.h"

ProgressRange::ProgressRange(ProgressUpdateSink* parent, double start, double end)
    : parent(parent)
    , start(start)
    , end(end)
{
}

void ProgressRange::Retarget(ProgressUpdateSink* newParent, double newStart, double newEnd)
{
    parent = newParent;
    start = newStart;
    end = newEnd;
}

void ProgressRange::Update(double progress)
{
    // With a span of 0.25 to 0.75, a progress of 0.5 reports 0.5.
    if (parent)
        parent->Update(start + (end - start) * progress);
}
