#pragma once

#include <sched.h>

// Restricts the calling thread, and the threads it starts, to the first few processors it may
// run on, and gives it back its former processors when dropped.
class CpuAffinity
{
public:
    // The number of processors the calling thread may run on.
    static int Allowed();

    explicit CpuAffinity(int processors);
    CpuAffinity(const CpuAffinity&) = delete;
    CpuAffinity& operator=(const CpuAffinity&) = delete;
    ~CpuAffinity();

private:
    cpu_set_t former;
};
