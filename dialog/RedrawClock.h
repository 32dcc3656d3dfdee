#pragma once

#include <QtGlobal>

// The clock of the filter dialog's redraw schedule: milliseconds on a steady clock. Tests set their
// own.
class RedrawClock
{
public:
    virtual ~RedrawClock() = default;
    virtual qint64 NowMilliseconds() const;
};
