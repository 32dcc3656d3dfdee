/*
 * Limits the calling thread to the first given number of its allowed CPUs for the object's
 * lifetime, and restores the earlier mask in the destructor.
 */
#include "tests/platform/CpuAffinity.h"

#include <stdexcept>

int CpuAffinity::Allowed()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error("sched_getaffinity failed");
    return CPU_COUNT(&set);
}

CpuAffinity::CpuAffinity(int processors)
{
    if (::sched_getaffinity(0, sizeof former, &former) != 0)
        throw std::runtime_error("sched_getaffinity failed");
    cpu_set_t some;
    CPU_ZERO(&some);
    // Takes the lowest-numbered allowed CPUs; asking for more than are allowed keeps them all.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
        if (CPU_ISSET(cpu, &former)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    if (::sched_setaffinity(0, sizeof some, &some) != 0)
        throw std::runtime_error("sched_setaffinity failed");
}

CpuAffinity::~CpuAffinity()
{
    ::sched_setaffinity(0, sizeof former, &former);
}
