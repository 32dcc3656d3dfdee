#include "platform/ParallelWork.h"
#include "tests/platform/CpuAffinity.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
// Under a restricted affinity (as under taskset) the file workers are as many as the processors
// allowed, and that many threads share the work.
TEST(WorkerCount, FollowsTheProcessorsTheProcessMayRunOn)
{
    const int all = CpuAffinity::Allowed();
    EXPECT_EQ(WorkerCount(), all);
    for (int processors : {1, 2}) {
        if (processors > all)
            continue;
        SCOPED_TRACE(processors);
        const CpuAffinity restricted(processors);
        EXPECT_EQ(WorkerCount(), processors);
        std::atomic<int> threads {0};
        RunOnWorkers(64, [&] { ++threads; });
        EXPECT_EQ(threads, processors);
    }
    EXPECT_EQ(WorkerCount(), all);
}
} // namespace
