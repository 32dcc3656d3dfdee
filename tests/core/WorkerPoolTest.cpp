#include "core/support/WorkerPool.h"
#include "core/support/FloatingPointModeSaver.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace {

using Start = WorkerPool::Start;

// Makes the pool's threads as std::threads while it may, and joins them when it goes, after the pool.
class ThreadMaker
{
public:
    ~ThreadMaker()
    {
        for (std::thread& thread : threads)
            thread.join();
    }

    WorkerPool::ThreadMaker Maker()
    {
        return [this](std::function<void()> threadMain) {
            const std::lock_guard lock(mutex);
            ++attempts;
            if (!canMake)
                return EAGAIN;
            threads.emplace_back(std::move(threadMain));
            return 0;
        };
    }
    void SetCanMake(bool can)
    {
        const std::lock_guard lock(mutex);
        canMake = can;
    }
    int Attempts()
    {
        const std::lock_guard lock(mutex);
        return attempts;
    }
    int Made()
    {
        const std::lock_guard lock(mutex);
        return static_cast<int>(threads.size());
    }

private:
    std::mutex mutex;
    bool canMake = true;
    int attempts = 0;
    std::vector<std::thread> threads;
};

// A piece that runs until released, noting the thread it ran on.
struct HeldPiece
{
    std::atomic<bool> began = false;
    std::atomic<bool> release = false;
    std::atomic<bool> ended = false;
    std::thread::id thread;

    std::function<void()> Work()
    {
        return [this] {
            thread = std::this_thread::get_id();
            began = true;
            while (!release)
                std::this_thread::yield();
            ended = true;
        };
    }
    bool WaitUntilBegun() const
    {
        return velarix::test::WaitUntil([this] { return began.load(); });
    }
};

const std::string refusal = "Thread pool: no thread could be made (Resource temporarily unavailable); work that no "
                            "thread takes runs on the thread that waits for it\n";

// Where no thread can be made and none exists, a piece is refused at once in both modes, which the
// pool says once; as soon as threads can be made again, the next piece gets one.
TEST(WorkerPool, RefusesAtOnceWhereNoThreadCanBeMadeAndMakesThreadsAgainLater)
{
    ThreadMaker threads;
    threads.SetCanMake(false);
    WorkerPool pool(4, threads.Maker());
    std::atomic<int> ran = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(pool.StartPiece([&ran] { ++ran; }, Start::Queue));
        EXPECT_FALSE(pool.StartPiece([&ran] { ++ran; }, Start::FreeThread));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), refusal);
    EXPECT_EQ(threads.Attempts(), 6);

    threads.SetCanMake(true);
    HeldPiece piece;
    ASSERT_TRUE(pool.StartPiece(piece.Work(), Start::Queue));
    ASSERT_TRUE(piece.WaitUntilBegun());
    EXPECT_NE(piece.thread, std::this_thread::get_id());
    piece.release = true;
    EXPECT_TRUE(velarix::test::WaitUntil([&] { return piece.ended.load(); }));
    EXPECT_EQ(ran, 0);
}

// Where one thread exists and no more can be made, queued pieces wait behind it and a piece for a
// free thread is refused; an idle thread takes the next piece, and the pool makes no more threads
// than its count.
TEST(WorkerPool, QueuesBehindTheThreadsThatExistAndMakesNoMoreThanItsCount)
{
    ThreadMaker threads;
    {
        WorkerPool pool(2, threads.Maker());
        HeldPiece first;
        ASSERT_TRUE(pool.StartPiece(first.Work(), Start::Queue));
        ASSERT_TRUE(first.WaitUntilBegun());
        threads.SetCanMake(false);
        HeldPiece second;
        ASSERT_TRUE(pool.StartPiece(second.Work(), Start::Queue));
        EXPECT_FALSE(pool.StartPiece([] {}, Start::FreeThread));
        first.release = true;
        second.release = true;
        ASSERT_TRUE(second.WaitUntilBegun());
        EXPECT_EQ(second.thread, first.thread);
        ASSERT_TRUE(velarix::test::WaitUntil([&] { return second.ended.load(); }));

        threads.SetCanMake(true);
        ASSERT_TRUE(pool.WaitUntilIdleForTesting(std::chrono::milliseconds(velarix::test::WaitLimitMilliseconds)));
        HeldPiece pieces[3];
        for (HeldPiece& piece : pieces)
            ASSERT_TRUE(pool.StartPiece(piece.Work(), Start::Queue));
        EXPECT_FALSE(pool.StartPiece([] {}, Start::FreeThread));
        ASSERT_TRUE(pieces[0].WaitUntilBegun());
        ASSERT_TRUE(pieces[1].WaitUntilBegun());
        EXPECT_FALSE(pieces[2].began);
        EXPECT_EQ(threads.Made(), 2);
        for (HeldPiece& piece : pieces)
            piece.release = true;
        ASSERT_TRUE(pieces[2].WaitUntilBegun());
    }
    EXPECT_EQ(threads.Made(), 2);
}

#if defined(__SSE__)
// The pool's threads start without flush-to-zero and denormals-are-zero, which the thread that made
// them may have on, as the program's GUI thread has.
TEST(WorkerPool, ThreadsStartWithoutTheMakersFlushToZero)
{
    constexpr unsigned flushToZero = 0x8000;
    constexpr unsigned denormalsAreZero = 0x0040;
    const FloatingPointModeSaver saved;
    _mm_setcsr(_mm_getcsr() | flushToZero | denormalsAreZero);
    ThreadMaker threads;
    WorkerPool pool(1, threads.Maker());
    std::atomic<unsigned> control = flushToZero;
    std::atomic<bool> ran = false;
    ASSERT_TRUE(pool.StartPiece(
        [&] {
            control = _mm_getcsr();
            ran = true;
        },
        Start::Queue));
    ASSERT_TRUE(velarix::test::WaitUntil([&] { return ran.load(); }));
    EXPECT_EQ(control & (flushToZero | denormalsAreZero), 0u);
}
#endif

} // namespace
