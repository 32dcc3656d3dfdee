/*
 * Test filter whose 8-bit pipeline has a single stage that splits the destination tile into pieces
 * and fills each with the KeyTestValue parameter. The stage's tasks can be kept waiting by a
 * ValueTaskHold, slowed by KeyTestDelay or made to throw by KeyTestFailure. KeyTestShrinkSource
 * makes the stage ask for a source one pixel smaller than the tile. MakeValueFilter builds the
 * filter, sets its film type and registers the four parameters of its table. The 16-bit and float
 * pipelines are plain RenderPipeline objects with no stage added.
 */
#pragma once

#include "core/image/Image.h"
#include "core/parameters/FourCharCode.h"
#include "core/render/AbortTester.h"
#include "core/render/RenderException.h"
#include "core/render/RenderPipeline.h"
#include "core/render/RenderStage.h"
#include "filter/VelarixFilter.h"

#include <QMetaType>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

inline constexpr int KeyTestValue = FourCharCode("TVvl");        // written into every sample
inline constexpr int KeyTestDelay = FourCharCode("TVdl");        // milliseconds a task takes, abort tested each
// -108 throws std::bad_alloc and -1 a RenderException, both after the hold and the delay; any
// other value lets the task write.
inline constexpr int KeyTestFailure = FourCharCode("TVfl");      // -1 or -108 make every task fail so
inline constexpr int KeyTestShrinkSource = FourCharCode("TVss"); // asks for one pixel less than the tile

// Holds every value task before it writes, testing the abort every millisecond, from construction
// until Release or destruction: a render stays in progress, without progress, for as long as a test
// looks at it.
class ValueTaskHold
{
public:
    // Held is one process-wide flag, so holds do not nest: releasing or destroying any one hold
    // frees the tasks of all of them.
    ValueTaskHold() { Held() = true; }
    ~ValueTaskHold() { Release(); }
    ValueTaskHold(const ValueTaskHold&) = delete;
    ValueTaskHold& operator=(const ValueTaskHold&) = delete;

    void Release() { Held() = false; }
    // A function-local static, set up on first use; the test thread writes it and task threads
    // read it, hence the atomic.
    static std::atomic<bool>& Held()
    {
        static std::atomic<bool> held {false};
        return held;
    }
};

// A task that waits, testing the abort every millisecond, while held and for its delay, then
// writes the value into its piece.
class ValueTask : public RenderStageTask<unsigned char>
{
public:
    ValueTask(RenderStage<unsigned char>* stage, RenderContext<unsigned char>* context,
              std::shared_ptr<Image<unsigned char>> piece)
        : RenderStageTask(stage, context)
        , piece(std::move(piece))
    {
    }

    // Steps run in a fixed order: wait out the hold, wait out the delay, test the abort once more,
    // apply the failure setting, then write.
    void Run() override
    {
        const ParameterMap& map = *context->parameters;
        while (ValueTaskHold::Held()) {
            context->abortTester->TestAbort();
            QThread::msleep(1);
        }
        for (int ms = map.value(KeyTestDelay).toInt(); ms > 0; --ms) {
            context->abortTester->TestAbort();
            QThread::msleep(1);
        }
        // This check also covers a zero delay, so an abort requested before the task starts still
        // stops it before anything is written.
        context->abortTester->TestAbort();
        const int failure = map.value(KeyTestFailure).toInt();
        if (failure == -108)
            throw std::bad_alloc();
        if (failure == -1)
            throw RenderException();
        // Empty pieces get a null view in CreateTasks; such a task still waits and may still
        // throw, but writes nothing.
        if (!piece)
            return;
        // The cast keeps only the low 8 bits, so a value of 300 paints 44.
        const auto value = static_cast<unsigned char>(map.value(KeyTestValue).toInt());
        for (int y = piece->Bounds().top; y < piece->Bounds().bottom; ++y)
            std::fill_n(piece->Address(piece->Bounds().left, y), piece->Bounds().Width() * piece->pixelStep, value);
        // Progress is reported only after the write, and only when a sink is attached.
        if (progressSink)
            progressSink->Update(1.0);
    }

private:
    std::shared_ptr<Image<unsigned char>> piece;
};

class ValueStage : public RenderStage<unsigned char>
{
public:
    // One task per rectangle from SplitIntoTiles, empty ones included, so the task count follows
    // the split.
    TaskList CreateTasks(unsigned taskCount, RenderContext<unsigned char>& context) override
    {
        TaskList tasks;
        for (const PixelRect& piece : SplitIntoTiles(context.destinationTile->Bounds(), taskCount)) {
            std::shared_ptr<Image<unsigned char>> view;
            if (!piece.IsEmpty())
                view = std::make_shared<Image<unsigned char>>(*context.destinationTile, piece);
            tasks.push_back(std::make_shared<ValueTask>(this, &context, view));
        }
        return tasks;
    }

    void GetRequiredSourceRect(const PixelRect& tile, const PixelRect&, const RenderContext<unsigned char>& context,
                               int, int, PixelRect& required) const override
    {
        const bool shrink = context.parameters->value(KeyTestShrinkSource).toBool();
        // With the shrink flag, a tile of (0, 0, 10, 10) asks for (0, 0, 9, 9): one column and one
        // row fewer on the right and bottom.
        required = shrink ? PixelRect(tile.left, tile.top, tile.right - 1, tile.bottom - 1) : tile;
    }
};

class ValuePipeline : public RenderPipeline<unsigned char>
{
public:
    ValuePipeline() { stages.push_back(std::make_shared<ValueStage>()); }
};

// A filter whose 8-bit pipeline paints every pixel with a parameter's value.
class ValueFilter : public VelarixFilter
{
public:
    const char* GetFilterId() const override { return "Value Filter"; }
    QString GetClassName() const override { return QStringLiteral("ValueFilter"); }
    const QList<FilterParameter>& GetParameterTable() const override
    {
        // The defaults paint 10, with no delay, no failure and no shrink.
        static const QList<FilterParameter> table = {
            {KeyTestValue, QMetaType::Int, "Value", 10},
            {KeyTestDelay, QMetaType::Int, "Delay", 0},
            {KeyTestFailure, QMetaType::Int, "Failure", 0},
            {KeyTestShrinkSource, QMetaType::Bool, "Shrink source", false},
        };
        return table;
    }
    RenderPipeline<unsigned char>& GetPipeline8Bit() override { return pipeline8Bit; }
    RenderPipeline<unsigned short>& GetPipeline16Bit() override { return pipeline16Bit; }
    RenderPipeline<float>& GetPipelineFloat() override { return pipelineFloat; }

private:
    ValuePipeline pipeline8Bit;
    RenderPipeline<unsigned short> pipeline16Bit;
    RenderPipeline<float> pipelineFloat;
};

inline std::shared_ptr<Filter> MakeValueFilter(int filterType)
{
    auto filter = std::make_shared<ValueFilter>();
    filter->SetFilterType(filterType);
    filter->RegisterParameters();
    return filter;
}
