#include "platform/ParallelWork.h"
#include "core/support/ProcessorCount.h"
#include "tests/platform/CpuAffinity.h"
#include "tests/support/FileThreadLimit.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <thread>

namespace {
using velarix::test::FileThreadLimit;
using velarix::test::ReturnsWithinLimit;
using velarix::test::WaitLimitMilliseconds;

// How many threads may start before starting fails: none, one, some (of more than four processors).
constexpr int threadsThatStart[] = {0, 1, 3};

// The failure of a piece of work, told apart from a thread that cannot be made.
struct WorkFailure : std::exception
{
};

// Under a restricted affinity (as under taskset) the file workers are as many as the processors
// allowed, and that many threads share the work.
TEST(RunOnWorkers, FollowsTheProcessorsTheProcessMayRunOn)
{
    const int all = CpuAffinity::Allowed();
    EXPECT_EQ(ProcessorCount(), all);
    for (int processors : {1, 2}) {
        if (processors > all)
            continue;
        SCOPED_TRACE(processors);
        const CpuAffinity restricted(processors);
        EXPECT_EQ(ProcessorCount(), processors);
        std::atomic<int> threads {0};
        RunOnWorkers(64, [&] { ++threads; });
        EXPECT_EQ(threads, processors);
    }
    EXPECT_EQ(ProcessorCount(), all);
}

// What no thread could be started for, the threads that did start and the calling thread do: every
// item once.
TEST(RunOnWorkers, DoesEveryItemOnceWhenThreadsRunOut)
{
    constexpr uint32_t items = 64;
    for (const int threads : threadsThatStart) {
        SCOPED_TRACE(threads);
        const FileThreadLimit limit(threads);
        std::vector<int> done(items, 0);
        std::atomic<uint32_t> next {0};
        ASSERT_TRUE(ReturnsWithinLimit([&] {
            RunOnWorkers(items, [&] {
                for (uint32_t i = next++; i < items; i = next++)
                    ++done[i];
            });
        })) << "the call has not returned";
        EXPECT_EQ(done, std::vector<int>(items, 1));
    }
}

// The calling thread's share fails while the threads that started still work: the failure leaves
// only once they have all ended.
TEST(RunOnWorkers, AFailureLeavesOnceEveryStartedThreadHasEnded)
{
    for (const int threads : threadsThatStart) {
        SCOPED_TRACE(threads);
        const FileThreadLimit limit(threads);
        std::atomic<int> working {0};
        std::optional<int> workingWhenThrown;
        ASSERT_TRUE(ReturnsWithinLimit([&] {
            const std::thread::id caller = std::this_thread::get_id();
            std::promise<void> failing;
            const std::shared_future<void> failed = failing.get_future().share();
            try {
                RunOnWorkers(64, [&] {
                    if (std::this_thread::get_id() == caller) {
                        failing.set_value();
                        throw WorkFailure();
                    }
                    ++working;
                    failed.wait_for(std::chrono::milliseconds(WaitLimitMilliseconds));
                    --working;
                });
            } catch (const WorkFailure&) {
                workingWhenThrown = working.load();
            }
        })) << "the call has not returned";
        EXPECT_EQ(workingWhenThrown, 0);
    }
}

// Counts itself in while it lives.
class Counted
{
public:
    explicit Counted(std::atomic<int>& count)
        : count(count)
    {
        ++count;
    }
    ~Counted() { --count; }

    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    std::atomic<int>& count;
};

std::vector<unsigned char> Made(uint32_t item)
{
    return std::vector<unsigned char>(item % 7 + 1, uint8_t(item));
}

// However many workers start, every item is consumed once, in order and as made.
TEST(ProduceInOrder, ConsumesEveryItemInOrderWhenThreadsRunOut)
{
    for (const int threads : threadsThatStart) {
        SCOPED_TRACE(threads);
        const FileThreadLimit limit(threads);
        std::vector<uint32_t> consumed;
        bool whole = true;
        ASSERT_TRUE(ReturnsWithinLimit([&] {
            ProduceInOrder(200, Made, [&](uint32_t item, std::vector<unsigned char>& made) {
                whole = whole && made == Made(item);
                consumed.push_back(item);
            });
        })) << "the call has not returned";
        EXPECT_TRUE(whole);
        ASSERT_EQ(consumed.size(), 200u);
        for (uint32_t i = 0; i < 200; ++i)
            ASSERT_EQ(consumed[i], i);
    }
}

// A failure to make an item (by a worker or by the calling thread) or to consume one stops the run;
// it leaves once every started worker has ended, and nothing after it is consumed.
TEST(ProduceInOrder, AFailureStopsTheRunWhenThreadsRunOut)
{
    for (const int threads : threadsThatStart) {
        for (const bool inConsume : {false, true}) {
            SCOPED_TRACE(testing::Message() << threads << (inConsume ? " consume" : " produce"));
            const FileThreadLimit limit(threads);
            std::vector<uint32_t> consumed;
            std::atomic<int> making {0};
            std::optional<int> makingWhenThrown;
            ASSERT_TRUE(ReturnsWithinLimit([&] {
                try {
                    ProduceInOrder(
                        200,
                        [&](uint32_t item) {
                            const Counted counted(making);
                            std::this_thread::yield();
                            if (!inConsume && item == 37)
                                throw WorkFailure();
                            return Made(item);
                        },
                        [&](uint32_t item, std::vector<unsigned char>&) {
                            if (inConsume && item == 37)
                                throw WorkFailure();
                            consumed.push_back(item);
                        });
                } catch (const WorkFailure&) {
                    makingWhenThrown = making.load();
                }
            })) << "the call has not returned";
            EXPECT_EQ(makingWhenThrown, 0);
            ASSERT_LE(consumed.size(), 37u);
            if (inConsume) {
                EXPECT_EQ(consumed.size(), 37u);
            }
            for (uint32_t i = 0; i < consumed.size(); ++i)
                ASSERT_EQ(consumed[i], i);
        }
    }
}
} // namespace
