/*
 * Tests the render building blocks. ProcessTask runs a task, turns what it throws into a result
 * code, and sets the floating-point and vector-register state that the task runs in.
 * SetFinalRenderingAborted raises a process-wide abort flag that each FinalRenderingAbort sees and
 * that the next one made clears. The base pipeline cuts an area into square tiles, and
 * FinalRenderingProgress turns per-tile progress into a running maximum in thousandths.
 */
#include "core/render/FinalRenderingAbort.h"
#include "core/render/FinalRenderingProgress.h"
#include "core/render/ProcessTask.h"
#include "core/render/RenderAbortException.h"
#include "core/render/RenderPipeline.h"

#include <gtest/gtest.h>

#include <cpuid.h>
#include <xmmintrin.h>

#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// A task that runs the given body.
class LambdaTask : public RenderStageTask<unsigned char>
{
public:
    // Run only calls body, so the base gets null for both its arguments.
    explicit LambdaTask(std::function<void()> body)
        : RenderStageTask(nullptr, nullptr)
        , body(std::move(body))
    {
    }
    void Run() override { body(); }

private:
    std::function<void()> body;
};

int Process(std::function<void()> body)
{
    return ProcessTask<unsigned char>()(std::make_shared<LambdaTask>(std::move(body))).Code();
}

TEST(ProcessTask, TurnsWhatATaskRaisesIntoItsResult)
{
    // Only an abort gives 1; every other exception gives -1 here, bad_alloc included.
    EXPECT_EQ(Process([] {}), 0);
    EXPECT_EQ(Process([] { throw RenderAbortException(); }), 1);
    EXPECT_EQ(Process([] { throw std::bad_alloc(); }), -1);
    EXPECT_EQ(Process([] { throw RenderException(); }), -1);
    EXPECT_EQ(Process([] { throw std::runtime_error("x"); }), -1);
    EXPECT_EQ(Process([] { throw 7; }), -1);
}

TEST(ProcessTask, ReleasesItsReferenceToTheTask)
{
    auto task = std::make_shared<LambdaTask>([] { throw std::bad_alloc(); });
    std::weak_ptr<RenderStageTask<unsigned char>> watch = task;
    // The weak pointer expires only if ProcessTask drops its own reference after the task throws.
    ProcessTask<unsigned char>()(std::move(task));
    EXPECT_TRUE(watch.expired());
}

TEST(ProcessTask, RunsTasksWithDenormalsWhateverTheThreadsMode)
{
    const unsigned savedMode = _mm_getcsr();
    _mm_setcsr(savedMode | 0x8040); // flush-to-zero and denormals-are-zero, as the GUI thread runs
    // 1e-39 is below the smallest normal float, so a positive product shows that the body ran with
    // both modes off.
    volatile float denormal = 1e-39f;
    float product = 0.0f;
    Process([&] { product = denormal * 0.5f; });
    // Restored before the check, so later tests on this thread run in the usual mode.
    _mm_setcsr(savedMode);
    EXPECT_GT(product, 0.0f);
}

// True when the processor reports whether the upper halves of the vector registers are in use
// (AVX, and XGETBV with ECX = 1).
bool CanTellVectorUpperState()
{
    __builtin_cpu_init();
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // CPUID leaf 0xD, subleaf 1, EAX bit 2 reports whether XGETBV accepts ECX = 1.
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) && (eax & 4) != 0;
}

bool VectorUpperHalvesInUse()
{
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    // Bit 2 is the AVX state component: the upper 128 bits of the YMM registers.
    return (low & 4) != 0;
}

// A 256-bit instruction outside code compiled for AVX, so that no vzeroupper clears the halves again.
__attribute__((noinline)) void MarkVectorUpperHalvesInUse()
{
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}

TEST(ProcessTask, RunsTasksWithTheVectorUpperHalvesClearedThoughTheThreadsCreatorLeftThemInUse)
{
    if (!CanTellVectorUpperState())
        GTEST_SKIP() << "the processor does not report the state of the vector registers";
    bool creatorInUse = false;
    bool inUseInTask = true;
    MarkVectorUpperHalvesInUse();
    creatorInUse = VectorUpperHalvesInUse();
    // A new thread starts with the registers of the thread that creates it.
    std::thread([&] { Process([&] { inUseInTask = VectorUpperHalvesInUse(); }); }).join();
    // Checked after the join: without the creator's halves in use, the task's result would prove
    // nothing.
    ASSERT_TRUE(creatorInUse);
    EXPECT_FALSE(inUseInTask);
}

TEST(FinalRenderingAbort, FlagIsProcessWideUntilTheNextRenderStarts)
{
    FinalRenderingAbort earlier;
    FinalRenderingAbort current;
    EXPECT_FALSE(current.IsAborted());
    EXPECT_NO_THROW(current.TestAbort());

    SetFinalRenderingAborted();
    // Both testers see the one flag, and TestAbort throws on every call, not just the first.
    for (const AbortTester* tester : {&earlier, &current}) {
        EXPECT_TRUE(tester->IsAborted());
        EXPECT_THROW(tester->TestAbort(), RenderAbortException);
        EXPECT_THROW(tester->TestAbort(), RenderAbortException);
    }

    // Making a new tester clears the flag for the earlier ones too.
    FinalRenderingAbort next;
    EXPECT_FALSE(current.IsAborted());
    EXPECT_NO_THROW(next.TestAbort());
}

TEST(RenderPipeline, BaseTilingUsesSquaresOfEdge1000FromTheBottomRow)
{
    class EmptyPipeline : public RenderPipeline<unsigned short>
    {
    };
    // Rows start at the bottom: 1200 - 1000 = 200, so the cut-off row is 0 to 200, and the last
    // column ends at 2500. The speed factor does not change the tiles.
    const std::vector<PixelRect> expected = {{0, 200, 1000, 1200}, {1000, 200, 2000, 1200}, {2000, 200, 2500, 1200},
                                             {0, 0, 1000, 200},    {1000, 0, 2000, 200},    {2000, 0, 2500, 200}};
    for (const int favorSpeedFactor : {0, 50, 100})
        EXPECT_EQ(EmptyPipeline().GetTiles({0, 0, 2500, 1200}, favorSpeedFactor), expected);
}

TEST(FinalRenderingProgress, CountsThousandthsOfTheWholeRenderAndKeepsTheMaximum)
{
    FinalRenderingProgress progress(4);
    progress.SetTileIndex(1);
    progress.Update(0.5); // floor(1000 * 1.5 / 4 + 0.5)
    EXPECT_EQ(progress.Maximum(), 375);
    // Maximum keeps the largest value, so a lower update leaves 375.
    progress.Update(0.0);
    EXPECT_EQ(progress.Maximum(), 375);
    progress.SetTileIndex(3);
    // Tile 3 of 4 at 1.0 gives 1000 * 4 / 4, and Fraction is Maximum / 1000.
    progress.Update(1.0);
    EXPECT_EQ(progress.Maximum(), 1000);
    EXPECT_EQ(progress.Fraction(), 1.0);
}

TEST(FinalRenderingProgress, StaysWithinTheWholeForValuesOutsideATile)
{
    FinalRenderingProgress progress(2);
    // NaN counts as 0.
    progress.Update(std::nan(""));
    EXPECT_EQ(progress.Maximum(), 0);
    progress.SetTileIndex(1);
    // 1.5 in tile 1 of 2 would give 1250, but the value is capped at 1000.
    progress.Update(1.5);
    EXPECT_EQ(progress.Maximum(), 1000);
}

} // namespace
