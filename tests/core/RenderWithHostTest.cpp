#include "core/render/RenderWithHost.h"

#include "core/image/SingleChannelImage.h"
#include "core/parameters/ParameterMap.h"
#include "core/parameters/PreferenceKeys.h"
#include "core/render/AbortTester.h"
#include "core/render/FinalRenderRun.h"
#include "core/render/RenderAbortException.h"
#include "core/render/RenderableFilter.h"
#include "core/render/TileRenderStageTask.h"
#include "core/support/ClaimedPoolWork.h"
#include "core/support/RowBands.h"
#include "core/support/ThreadHandOff.h"
#include "core/support/WorkerPool.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/PoolThatStartsNothing.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/Waiting.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

template <typename T>
constexpr int FullScale = sizeof(T) == 1 ? 255 : 32768;

// The work of one task on its piece of the tile.
template <typename T>
using PieceWork = std::function<void(RenderContext<T>& context, const PixelRect& piece, ProgressUpdateSink& progress)>;

template <typename T>
class PieceTask : public TileRenderStageTask<T>
{
public:
    PieceTask(RenderStage<T>* stage, RenderContext<T>* context, const PixelRect& piece, PieceWork<T> work)
        : TileRenderStageTask<T>(stage, context)
        , piece(piece)
        , work(std::move(work))
    {
    }
    void Run() override { work(*this->context, piece, *this->GetProgressSink()); }

private:
    PixelRect piece;
    PieceWork<T> work;
};

// Reads its tile's own pixels and cuts the tile into one piece per processor thread, or into
// pieceCount pieces when that is not 0.
template <typename T>
class PieceStage : public RenderStage<T>
{
public:
    PieceStage(PieceWork<T> work, double weight, unsigned pieceCount)
        : work(std::move(work))
        , weight(weight)
        , pieceCount(pieceCount)
    {
    }

    typename RenderStage<T>::TaskList CreateTasks(unsigned taskCount, RenderContext<T>& context) override
    {
        typename RenderStage<T>::TaskList tasks;
        for (const PixelRect& piece :
             SplitIntoTiles(context.destinationTile->Bounds(), pieceCount ? pieceCount : taskCount))
            if (!piece.IsEmpty())
                tasks.push_back(std::make_shared<PieceTask<T>>(this, &context, piece, work));
        return tasks;
    }
    void GetRequiredSourceRect(const PixelRect& tile, const PixelRect&, const RenderContext<T>&, int, int,
                               PixelRect& required) const override
    {
        required = tile;
    }
    double GetWeight(const RenderContext<T>&) const override { return weight; }

private:
    PieceWork<T> work;
    double weight;
    unsigned pieceCount;
};

// Inverts the colour samples of the piece and keeps alpha, testing abort on every row.
template <typename T>
void InvertPiece(RenderContext<T>& context, const PixelRect& piece, ProgressUpdateSink& progress)
{
    Image<T>& destination = *context.destinationTile;
    for (int y = piece.top; y < piece.bottom; ++y) {
        context.abortTester->TestAbort();
        for (int x = piece.left; x < piece.right; ++x) {
            T* pixel = destination.Address(x, y);
            for (int k = 0; k < destination.channels; ++k)
                pixel[k] = static_cast<T>(FullScale<T> - pixel[k]);
        }
        progress.Update(static_cast<double>(y - piece.top + 1) / piece.Height());
    }
}

template <typename T>
class TestPipeline : public RenderPipeline<T>
{
public:
    int edge = 16;
    std::function<void()> beforeTiling;
    mutable int favorSpeedFactor = -1; // as the driver handed it to GetTiles

    std::vector<PixelRect> GetTiles(const PixelRect& rect, int factor) const override
    {
        if (beforeTiling)
            beforeTiling();
        favorSpeedFactor = factor;
        return SplitIntoSquareTiles(rect, edge);
    }
    void Add(PieceWork<T> work, double weight = 1.0, unsigned pieceCount = 0)
    {
        Add(std::make_shared<PieceStage<T>>(std::move(work), weight, pieceCount));
    }
    void Add(std::shared_ptr<RenderStage<T>> stage) { this->stages.push_back(std::move(stage)); }
};

class TestFilter : public RenderableFilter
{
public:
    TestPipeline<unsigned char> pipeline8;
    TestPipeline<unsigned short> pipeline16;
    int storeCount = 0;
    ParameterMap stored;

    RenderPipeline<unsigned char>& GetPipeline8Bit() override { return pipeline8; }
    RenderPipeline<unsigned short>& GetPipeline16Bit() override { return pipeline16; }
    void GetSourceRect(const PixelRect& filterArea, const ParameterMap&, PixelRect* sourceArea) override
    {
        *sourceArea = filterArea;
    }
    void StoreLastRenderParameters(const ParameterMap& parameters) override
    {
        ++storeCount;
        stored = parameters;
    }
    template <typename T>
    TestPipeline<T>& Pipeline()
    {
        if constexpr (sizeof(T) == 1)
            return pipeline8;
        else
            return pipeline16;
    }
};

class TestRun : public FinalRenderRun
{
public:
    std::shared_ptr<TestFilter> filter = std::make_shared<TestFilter>();
    ParameterMap parameters;

    std::shared_ptr<RenderableFilter> GetRenderableFilter() override { return filter; }
    ParameterMap GetCurrentParameters() const override { return parameters; }
};

int SourceValue(int bytesPerChannel, int x, int y, int k)
{
    return bytesPerChannel == 1 ? (x * 7 + y * 13 + k * 29) % 256 : (x * 701 + y * 1301 + k * 2903) % 32769;
}

// Runs body until it answers true or the wait limit passes; answers what body answered last. Worker
// threads wait with it, so it runs no events.
bool WaitFor(const std::function<bool()>& body)
{
    const QDeadlineTimer deadline(velarix::test::WaitLimitMilliseconds);
    while (!deadline.hasExpired()) {
        if (body())
            return true;
        QThread::msleep(1);
    }
    return body();
}

template <typename T>
void AddInvertStage(TestRun& run)
{
    run.filter->Pipeline<T>().Add(InvertPiece<T>);
}

void AddInvertStage(TestRun& run, int bytesPerChannel)
{
    bytesPerChannel == 1 ? AddInvertStage<unsigned char>(run) : AddInvertStage<unsigned short>(run);
}

void ExpectProgressNeverFallsOrExceedsOne(const TestHostAdapter& host)
{
    double previous = 0.0;
    for (double fraction : host.ReportedProgress()) {
        EXPECT_GE(fraction, previous);
        EXPECT_LE(fraction, 1.0);
        previous = fraction;
    }
}

struct RenderCase
{
    int bytesPerChannel;
    int samplesPerPixel;
    int width;
    int height;
    PixelRect filterBounds; // empty: the whole image
};

const RenderCase renderCases[] = {
    {1, 3, 33, 17, {}}, {1, 4, 17, 33, {}}, {2, 3, 33, 17, {}},
    {2, 4, 49, 1, {}},  {1, 4, 1, 40, {}},  {2, 4, 40, 40, {3, 5, 36, 22}},
};

// Renders the case's inverting stage in tiles of 16 and expects every pixel of the filter area
// written once, inverted, and nothing else written.
void ExpectRendersEveryTileOnce(const RenderCase& c)
{
    SCOPED_TRACE(testing::Message() << c.bytesPerChannel << " bytes, " << c.samplesPerPixel << " samples, " << c.width
                                    << " x " << c.height);
    TestHostAdapter host(c.width, c.height, c.bytesPerChannel, c.samplesPerPixel);
    host.FillSource([&](int x, int y, int k) { return SourceValue(c.bytesPerChannel, x, y, k); });
    const PixelRect area = c.filterBounds.IsEmpty() ? PixelRect(0, 0, c.width, c.height) : c.filterBounds;
    host.SetFilterBounds(area);
    TestRun run;
    AddInvertStage(run, c.bytesPerChannel);

    ASSERT_EQ(RenderWithHost(host, run).Code(), 0);

    std::vector<int> writes(static_cast<size_t>(c.width) * c.height, 0);
    for (const PixelRect& rect : host.WrittenRects())
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                ++writes[static_cast<size_t>(y) * c.width + x];
    const int full = c.bytesPerChannel == 1 ? 255 : 32768;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            ASSERT_EQ(writes[static_cast<size_t>(y) * c.width + x], inside ? 1 : 0) << x << ", " << y;
            for (int k = 0; k < c.samplesPerPixel; ++k) {
                const int source = SourceValue(c.bytesPerChannel, x, y, k);
                const int expected = !inside ? 0 : k < 3 ? full - source : source;
                ASSERT_EQ(host.ResultSample(x, y, k), expected) << x << ", " << y << ", sample " << k;
            }
        }
    EXPECT_EQ(run.filter->storeCount, 1);
    ExpectProgressNeverFallsOrExceedsOne(host);
}

TEST(RenderWithHost, RendersEveryTileOnceAndMatchesTheDirectResult)
{
    for (const RenderCase& c : renderCases)
        ExpectRendersEveryTileOnce(c);
}

// The pool may take a stage's tasks and never start them: the waiting thread runs them itself, and
// the render ends with the same pixels, each tile written once. Tasks that start after their stage
// has ended find nothing to do.
TEST(RenderWithHost, RendersEveryTileOnceWhenThePoolStartsNoTask)
{
    velarix::test::PoolThatStartsNothing pool;
    for (const RenderCase& c : {renderCases[0], renderCases[5]})
        ASSERT_TRUE(pool.EndsWithinLimit([&] { ExpectRendersEveryTileOnce(c); }));
    EXPECT_GT(pool.Taken(), 0);
    pool.StartKept();
}

// While the waiting thread runs the tasks that the pool does not start, a cancel that comes in the
// event pass after one of them stops the render before the next one starts.
TEST(RenderWithHost, ACancelAfterATaskOfTheWaitingThreadStartsNoFurtherTask)
{
    velarix::test::PoolThatStartsNothing pool;
    TestHostAdapter host(16, 16, 1, 3); // one tile
    TestRun run;
    std::atomic<int> started = 0;
    run.filter->pipeline8.Add(
        [&](RenderContext<unsigned char>& context, const PixelRect& piece, ProgressUpdateSink& progress) {
            if (started++ == 0)
                QTimer::singleShot(0, [&host] { host.RequestCancel(); });
            InvertPiece(context, piece, progress);
        },
        1.0, 4);

    int code = 0;
    ASSERT_TRUE(pool.EndsWithinLimit([&] { code = RenderWithHost(host, run).Code(); }));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(host.WrittenRects().empty());
}

bool ThreadCanBeCreated()
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// The overdue rule's clock while no thread can be made: it never moves, so a stage that waited for
// the rule's bound would never end.
ClaimedPoolWork::Clock::time_point StoppedClock()
{
    return ClaimedPoolWork::Clock::time_point(std::chrono::hours(1));
}

// Set in the environment of the child that EndsAndUsesThreadsAgainAfterThePoolCouldMakeNone runs.
constexpr char ChildWhereNoThreadCanBeMade[] = "VELARIX_TEST_CHILD_WHERE_NO_THREAD_CAN_BE_MADE";

// The child's part: under a process limit that lets it make no thread, row bands and renders end
// with every band and tile done once, without waiting for the overdue rule; once threads can be
// made again, a render's tasks run on them. The child then returns from main as usual.
void RunTheChildWhereNoThreadCanBeMade()
{
    rlimit usual {};
    ASSERT_EQ(::getrlimit(RLIMIT_NPROC, &usual), 0);
    const rlimit none {1, usual.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &none), 0);
    ASSERT_FALSE(ThreadCanBeCreated()) << "a thread was created beyond the process limit";

    ClaimedPoolWork::SetClockForTesting(StoppedClock);
    constexpr int bands = 64;
    std::vector<int> calls(bands, 0);
    ForEachRowBand(0, bands, size_t(1) << 20, [&](int top, int bottom) {
        for (int row = top; row < bottom; ++row)
            ++calls[static_cast<size_t>(row)];
    });
    EXPECT_EQ(calls, std::vector<int>(bands, 1));
    for (const RenderCase& c : {renderCases[0], renderCases[5]})
        ExpectRendersEveryTileOnce(c);
    ClaimedPoolWork::SetClockForTesting(nullptr);

    ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &usual), 0);
    // A task that this thread takes waits until one runs on a pool thread, once, for the wait limit.
    const std::thread::id caller = std::this_thread::get_id();
    const QDeadlineTimer deadline(velarix::test::WaitLimitMilliseconds);
    std::atomic<bool> ranOnAPoolThread = false;
    TestHostAdapter host(16, 16, 1, 3);
    TestRun run;
    run.filter->pipeline8.Add(
        [&](RenderContext<unsigned char>&, const PixelRect&, ProgressUpdateSink&) {
            if (std::this_thread::get_id() != caller)
                ranOnAPoolThread = true;
            while (!ranOnAPoolThread && !deadline.hasExpired())
                QThread::msleep(1);
        },
        1.0, 4);
    ASSERT_EQ(RenderWithHost(host, run).Code(), 0);
    EXPECT_TRUE(ranOnAPoolThread) << "no task ran on a pool thread once threads could be made again";
}

// Runs this test again in a child process (as the user nobody when the tests run as root, for whom
// the process limit does not hold), which makes itself unable to make threads and returns from main
// normally, with the application object, once its checks are done. It must end within twice the
// wait limit, having said once that the pool could make no thread.
TEST(RenderWithHost, EndsAndUsesThreadsAgainAfterThePoolCouldMakeNone)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread checker cannot run where no thread can be made";
#endif
    if (qEnvironmentVariableIsSet(ChildWhereNoThreadCanBeMade)) {
        RunTheChildWhereNoThreadCanBeMade();
        return;
    }
    // Opened here, so that the child runs this program wherever it lies.
    const int program = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(program, 0);
    const std::string filter = std::string("--gtest_filter=") +
                               testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                               testing::UnitTest::GetInstance()->current_test_info()->name();
    velarix::test::RunUnprivileged([&](const QString& folder) {
        const QString outputPath = folder + "/child-output.txt";
        const int output = ::open(QFile::encodeName(outputPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(output, 0);
        // Made before the fork: the child of a threaded process only starts the program.
        std::string name = "tests_core";
        std::string argument = filter;
        char* const arguments[] = {name.data(), argument.data(), nullptr};
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            variables.emplace_back(*variable);
        variables.push_back(std::string(ChildWhereNoThreadCanBeMade) + "=1");
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
            ::fexecve(program, arguments, environment.data());
            ::_exit(127);
        }
        ::close(output);
        const QDeadlineTimer deadline(2 * velarix::test::WaitLimitMilliseconds);
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
            QThread::msleep(10);
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        QFile outputFile(outputPath);
        ASSERT_TRUE(outputFile.open(QIODevice::ReadOnly));
        const QByteArray said = outputFile.readAll();
        EXPECT_NE(ended, 0) << "the child did not end within twice the wait limit:\n" << said.constData();
        EXPECT_TRUE(ended != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ":\n"
                                                                                 << said.constData();
        EXPECT_EQ(said.count("Thread pool: no thread could be made (Resource temporarily unavailable); work that no "
                             "thread takes runs on the thread that waits for it\n"),
                  1)
            << said.constData();
    });
    ::close(program);
}

TEST(RenderWithHost, StoresTheParametersTakenWhenTheRenderStarted)
{
    TestHostAdapter host(20, 20, 1, 3);
    TestRun run;
    run.parameters.insert(0x496E746E, 80);
    run.filter->pipeline8.Add([&](RenderContext<unsigned char>& context, const PixelRect&, ProgressUpdateSink&) {
        EXPECT_EQ(context.parameters->value(0x496E746E).toInt(), 80);
    });
    run.filter->pipeline8.beforeTiling = [&] { run.parameters.insert(0x496E746E, 30); };

    ASSERT_EQ(RenderWithHost(host, run).Code(), 0);
    EXPECT_EQ(run.filter->stored.value(0x496E746E).toInt(), 80);
}

TEST(RenderWithHost, FillsTheContextAndTheMaskFromTheHost)
{
    for (const bool withMask : {false, true}) {
        SCOPED_TRACE(withMask ? "with mask" : "without mask");
        TestHostAdapter host(20, 18, 2, 3);
        host.SetRenderContextFlag(true);
        if (withMask)
            host.SetSelectionMask([](int x, int y) { return x * 1000 + y; });
        TestRun run;
        std::vector<int> tileIndices;
        run.filter->pipeline16.Add(
            [&](RenderContext<unsigned short>& context, const PixelRect& piece, ProgressUpdateSink&) {
                EXPECT_EQ(context.selectionBounds, PixelRect(0, 0, 20, 18));
                EXPECT_EQ(context.filterBoundsAtRenderScale, PixelRect(0, 0, 20, 18));
                EXPECT_EQ(context.scale, 1.0);
                EXPECT_TRUE(context.hostFlag);
                EXPECT_FALSE(context.preview);
                EXPECT_EQ(context.tileCount, 4);
                EXPECT_EQ(context.maskAtRenderScale, context.maskAtImageScale);
                for (int y = piece.top; y < piece.bottom; ++y)
                    for (int x = piece.left; x < piece.right; ++x)
                        for (int k = 0; k < 3; ++k)
                            *(context.destinationTile->Address(x, y) + k) =
                                context.maskAtRenderScale ? *context.maskAtRenderScale->Address(x, y) : 7;
            });

        ASSERT_EQ(RenderWithHost(host, run).Code(), 0);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(host.ResultSample(x, y, 2), withMask ? x * 1000 + y : 7);
    }
}

TEST(RenderWithHost, AsksTheHostsImageAnswersOnceAndHandsThemAndTheSpeedPreferenceOn)
{
    QSettings().setValue(FavorSpeedFactorKey, 37);
    TestHostAdapter host(20, 18, 1, 3); // four tiles
    host.SetImageIndex(3);
    host.SetHostAppliesIntensity(true);
    TestRun run;
    std::atomic<int> pieces = 0;
    run.filter->pipeline8.Add([&](RenderContext<unsigned char>& context, const PixelRect&, ProgressUpdateSink&) {
        EXPECT_EQ(context.imageBounds, PixelRect(0, 0, 20, 18));
        EXPECT_EQ(context.imageIndex, 3);
        EXPECT_TRUE(context.hostAppliesIntensity);
        ++pieces;
    });

    ASSERT_EQ(RenderWithHost(host, run).Code(), 0);
    QSettings().remove(FavorSpeedFactorKey);
    EXPECT_GE(pieces, 4);
    EXPECT_EQ(run.filter->pipeline8.favorSpeedFactor, 37);
    for (const char* operation : {"GetImageBounds", "GetImageIndex", "HostAppliesIntensity"})
        EXPECT_EQ(host.CallCount(operation), 1) << operation;
}

TEST(RenderWithHost, ProgressIsWeightedByStageAndFollowsTheSlowestTask)
{
    // Two tiles; the second stage weighs 3 of 4. With the slower of its two tasks at 0.5 in tile 1
    // the host sees (1 + 0.25 + 0.75 * 0.5) / 2 = 0.8125, shown as 0.813. The first task to run
    // reports 0.5 and ends, the second reports 0.9 and waits until the host has seen that.
    TestHostAdapter host(32, 16, 1, 3);
    TestRun run;
    auto& pipeline = run.filter->pipeline8;
    pipeline.Add(InvertPiece<unsigned char>, 1.0);
    std::atomic<int> pieceNumber = 0;
    std::atomic<bool> seen = false;
    pipeline.Add(
        [&](RenderContext<unsigned char>& context, const PixelRect&, ProgressUpdateSink& progress) {
            if (context.tileIndex != 1)
                return;
            if (pieceNumber++ == 0) {
                progress.Update(0.5);
                return;
            }
            progress.Update(0.9);
            seen = WaitFor([&] {
                const auto reported = host.ReportedProgress();
                return !reported.empty() && reported.back() == 0.813;
            });
        },
        3.0, 2);

    ASSERT_EQ(RenderWithHost(host, run).Code(), 0);
    EXPECT_TRUE(seen);
    ExpectProgressNeverFallsOrExceedsOne(host);
}

TEST(RenderWithHost, ACancelDuringTheThirdTileStopsTheTasksAndWritesNoLaterTile)
{
    TestHostAdapter host(48, 32, 2, 4); // six tiles
    TestRun run;
    run.filter->stored.insert(1, QStringLiteral("previous"));
    std::atomic<bool> abortedThroughTheFlag = false;
    run.filter->pipeline16.Add(
        [&](RenderContext<unsigned short>& context, const PixelRect& piece, ProgressUpdateSink& progress) {
            if (context.tileIndex == 2) {
                // The third tile's tasks may start while the second is still running.
                WaitFor([&] { return host.WrittenRects().size() == 2; });
                host.RequestCancel();
                WaitFor([&] { return context.abortTester->IsAborted(); });
                try {
                    context.abortTester->TestAbort();
                } catch (const RenderAbortException&) {
                    abortedThroughTheFlag = true;
                    throw;
                }
            }
            InvertPiece(context, piece, progress);
        });

    EXPECT_EQ(RenderWithHost(host, run).Code(), 1);
    EXPECT_TRUE(abortedThroughTheFlag);
    EXPECT_EQ(host.WrittenRects(), (std::vector<PixelRect> {{0, 16, 16, 32}, {16, 16, 32, 32}}));
    EXPECT_EQ(host.ResultSample(0, 16, 0), 32768 - host.SourceSample(0, 16, 0));
    EXPECT_EQ(run.filter->storeCount, 0);
}

TEST(RenderWithHost, ACancelBeforeTheRenderStartsWritesNothing)
{
    for (const int bytesPerChannel : {1, 2}) {
        TestHostAdapter host(40, 40, bytesPerChannel, 3);
        host.CancelAfterPolls(0);
        TestRun run;
        AddInvertStage(run, bytesPerChannel);

        EXPECT_EQ(RenderWithHost(host, run).Code(), 1);
        EXPECT_EQ(host.CallCount("PutResultPixels"), 0);
        EXPECT_EQ(run.filter->storeCount, 0);
    }
}

TEST(RenderWithHost, EachSourceOfFailureGivesItsCode)
{
    using Work = PieceWork<unsigned char>;
    const auto throwing = [](auto exception) -> Work {
        return [exception](RenderContext<unsigned char>&, const PixelRect&, ProgressUpdateSink&) { throw exception; };
    };
    const Work abortOrFail = [](RenderContext<unsigned char>& context, const PixelRect& piece, ProgressUpdateSink&) {
        const PixelRect& tile = context.destinationTile->Bounds();
        if (piece.left == tile.left && piece.top == tile.top)
            throw RenderAbortException();
        throw std::runtime_error("task failed");
    };
    struct Case
    {
        const char* name;
        Work work;
        std::string failingOperation;
        int hostCode;
        int fromCall;
        int expected;
        int writtenTiles;
    };
    const Case cases[] = {
        {"task raises", throwing(std::runtime_error("x")), "", 0, 0, -1, 0},
        {"task runs out of memory", throwing(std::bad_alloc()), "", 0, 0, -1, 0},
        {"task aborts", throwing(RenderAbortException()), "", 0, 0, 1, 0},
        {"abort and failure", abortOrFail, "", 0, 0, -1, 0},
        {"source pixels", InvertPiece<unsigned char>, "GetSourcePixels", -5, 1, -5, 0},
        // Fetched while the first tile's tasks run, reported after the first tile is written.
        {"second tile's source", InvertPiece<unsigned char>, "GetSourcePixels", -5, 2, -5, 1},
        {"second write-back", InvertPiece<unsigned char>, "PutResultPixels", 7, 2, 7, 1},
        {"selection mask", InvertPiece<unsigned char>, "GetSelectionMask", -3, 1, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHostAdapter host(40, 40, 1, 3);
        host.SetSelectionMask([](int, int) { return 255; });
        if (!c.failingOperation.empty())
            host.InjectResult(c.failingOperation, c.hostCode, c.fromCall);
        TestRun run;
        run.filter->pipeline8.Add(c.work, 1.0, 2);

        EXPECT_EQ(RenderWithHost(host, run).Code(), c.expected);
        EXPECT_EQ(host.WrittenRects().size(), static_cast<size_t>(c.writtenTiles));
        EXPECT_EQ(run.filter->storeCount, 0);
        if (c.failingOperation == "GetSelectionMask") {
            EXPECT_EQ(host.CallCount("GetSourcePixels"), 0);
        }
    }
}

TEST(RenderWithHost, MemoryExhaustionInTheDriverGivesOutOfMemory)
{
    TestHostAdapter host(40, 40, 2, 3);
    TestRun run;
    run.filter->pipeline16.Add(InvertPiece<unsigned short>);
    run.filter->pipeline16.beforeTiling = [] { throw std::bad_alloc(); };
    EXPECT_EQ(RenderWithHost(host, run).Code(), -108);

    run.filter->pipeline16.beforeTiling = [] { throw std::runtime_error("x"); };
    EXPECT_EQ(RenderWithHost(host, run).Code(), -1);
}

// A host that arms the failure of the nth allocation of the render's thread once it has handed out
// the first source, which the render then copies into the tile in row bands on the pool's threads.
class HostFailingAfterTheSource : public TestHostAdapter
{
public:
    HostFailingAfterTheSource(int width, int height, int n)
        : TestHostAdapter(width, height, 2, 3)
        , n(n)
    {
    }
    QMResult GetSourcePixels(QMImageBuffer* destination) override
    {
        const QMResult fetched = TestHostAdapter::GetSourcePixels(destination);
        if (!armed)
            velarix::test::FailNthAllocationOnThisThread(n);
        armed = true;
        return fetched;
    }

private:
    int n;
    bool armed = false;
};

// Inverts its tile; disarms the failure when its tasks are made, right after the band copy.
class StageEndingTheFailure : public PieceStage<unsigned short>
{
public:
    StageEndingTheFailure()
        : PieceStage<unsigned short>(InvertPiece<unsigned short>, 1.0, 0)
    {
    }
    TaskList CreateTasks(unsigned taskCount, RenderContext<unsigned short>& context) override
    {
        velarix::test::FailNthAllocationOnThisThread(0);
        return PieceStage<unsigned short>::CreateTasks(taskCount, context);
    }
};

// Whichever allocation of the render's thread fails while the first source is copied into its tile
// in row bands, the render ends with out of memory, once the bands' threads have let go of it.
TEST(RenderWithHost, AnAllocationFailureInTheBandCopyGivesOutOfMemory)
{
    if (!velarix::test::AllocationFailuresCanBeArmed())
        GTEST_SKIP() << "allocations cannot be made to fail in this build";
    velarix::test::MakeEveryPoolThread();
    int failures = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // One tile of 1000 x 2800 16-bit RGB pixels: a source of 16.8 MB, copied in 17 bands.
        HostFailingAfterTheSource host(1000, 2800, n);
        TestRun run;
        run.filter->pipeline16.edge = 2800;
        run.filter->pipeline16.Add(std::make_shared<StageEndingTheFailure>());
        const int code = RenderWithHost(host, run).Code();
        const bool failed = velarix::test::ArmedAllocationFailed();
        velarix::test::FailNthAllocationOnThisThread(0);
        if (!failed) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(host.ResultSample(999, 2799, 2), 32768);
            break;
        }
        ++failures;
        EXPECT_EQ(code, -108);
        EXPECT_TRUE(host.WrittenRects().empty());
    }
    EXPECT_GT(failures, 1);
}

TEST(RenderWithHost, OtherDepthsFailWithoutTouchingTheImage)
{
    for (const int bytes : {0, 4, 3}) {
        TestHostAdapter host(10, 10, 1, 3);
        host.SetBytesPerChannelAnswer(bytes);
        TestRun run;
        EXPECT_EQ(RenderWithHost(host, run).Code(), -1);
        EXPECT_EQ(host.Calls(), std::vector<std::string> {"GetBytesPerChannel"});
    }
}

TEST(RenderWithHost, ARenderStartedWhileAnotherWaitsFailsAtOnce)
{
    TestHostAdapter host(20, 20, 1, 3);
    TestHostAdapter nestedHost(20, 20, 1, 3);
    TestRun run;
    std::atomic<int> nestedResult = 99;
    run.filter->pipeline8.Add([&](RenderContext<unsigned char>&, const PixelRect&, ProgressUpdateSink&) {
        WaitFor([&] { return nestedResult != 99; });
    });
    QTimer::singleShot(0, [&] { nestedResult = RenderWithHost(nestedHost, run).Code(); });

    EXPECT_EQ(RenderWithHost(host, run).Code(), 0);
    EXPECT_EQ(nestedResult, -1);
    EXPECT_TRUE(nestedHost.Calls().empty());
}

// Other work on the worker pool while it lives: the pool gets four times as many threads as there
// are processors, so that its threads are often interrupted, and busy jobs keep some of them
// running. Stops its jobs and restores the pool's size when it goes.
class PoolLoad
{
public:
    explicit PoolLoad(int busyJobs)
        : jobs(busyJobs)
        , threads(pool.MaxThreadCount())
    {
        pool.SetMaxThreadCountForTesting(4 * threads);
        for (int i = 0; i < jobs; ++i) {
            std::function<void()> job = [this] {
                unsigned sum = 0;
                while (!stop)
                    for (unsigned k = 0; k < 1000; ++k)
                        sum = sum * 31 + k;
                result = sum;
                HandOffFromPool(*this);
                stopped.release();
            };
            pool.StartPiece(std::move(job), WorkerPool::Start::Queue);
        }
    }
    ~PoolLoad()
    {
        stop = true;
        stopped.acquire(jobs);
        TakeOverFromPool(*this);
        pool.SetMaxThreadCountForTesting(threads);
    }

private:
    WorkerPool& pool = WorkerPool::Global();
    int jobs;
    int threads;
    std::atomic<bool> stop = false;
    std::atomic<unsigned> result = 0;
    QSemaphore stopped;
};

TEST(RenderWithHost, ManySmallRendersBesideOtherPoolWorkEndCleanly)
{
    // Twelve tiles of 32 quick tasks per render: tasks end while the next ones are still being
    // queued. Each stage inverts the host's source again.
    PoolLoad load(4);
    for (const int stages : {1, 2}) {
        SCOPED_TRACE(testing::Message() << stages << " stages");
        for (int render = 0; render < 300; ++render) {
            TestHostAdapter host(64, 48, 1, 3);
            host.FillSource([](int x, int y, int k) { return SourceValue(1, x, y, k); });
            TestRun run;
            for (int s = 0; s < stages; ++s)
                run.filter->pipeline8.Add(InvertPiece<unsigned char>, 1.0, 32);

            ASSERT_EQ(RenderWithHost(host, run).Code(), 0) << "render " << render;
            ASSERT_EQ(host.WrittenRects().size(), 12u);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(host.ResultSample(x, y, k), 255 - SourceValue(1, x, y, k))
                            << "render " << render << " at " << x << ", " << y;
        }
    }
}

} // namespace
