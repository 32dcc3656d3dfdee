#pragma once

#include "dialog/RedrawClock.h"

// The dialog's clock, moved by the test.
class FakeClock : public RedrawClock
{
public:
    qint64 NowMilliseconds() const override { return now; }
    qint64 now = 100000;
};
