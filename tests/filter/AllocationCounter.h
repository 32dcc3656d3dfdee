#pragma once

#include <cstdint>

// Counts the allocations through operator new that this thread makes while it lives: the work that
// a piece of code does, counted instead of timed. This test program replaces the plain forms of
// operator new and delete with ones over malloc and free that keep the count.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::int64_t Count() const;

private:
    std::int64_t start;
};
