#pragma once

#include <QtGlobal>

// The clock of the filter dialog's redraw schedule and of its view's wheel runs and marching band:
// milliseconds on a steady clock. Tests set their own.
class RedrawClock
{
public:
    virtual ~RedrawClock() = default;
    virtual qint64 NowMilliseconds() const;
};
