/*
 * Supplies a filter with fixed answers, through which tests check what the host reads from a
 * filter and how it drives rendering. MakeTestFilter builds one for types 0 and 1, sets its type
 * and registers its parameters. Each CountingStage requests exactly its tile as source and bumps
 * its tiles counter once per CreateTasks call. The 8- and 16-bit pipelines each hold one such
 * stage, reachable through their stage member, while the float pipeline gets no stage here.
 */
#pragma once

#include "core/parameters/FourCharCode.h"
#include "core/render/RenderPipeline.h"
#include "core/render/RenderStage.h"
#include "filter/VelarixFilter.h"

#include <QMetaType>

#include <memory>

// Keys of the table's two rows, so tests can look up Alpha and Text by key.
inline constexpr int KeyTestAlpha = FourCharCode("TSal");
inline constexpr int KeyTestText = FourCharCode("TStx");

// A stage that asks for the tile's own pixels (so the tile is written back unchanged) and counts
// the tiles it was given.
template <typename T>
class CountingStage : public RenderStage<T>
{
public:
    typename RenderStage<T>::TaskList CreateTasks(unsigned, RenderContext<T>& context) override
    {
        ++tiles;
        // One task per call, bound to this stage and given the caller's context by address.
        return {std::make_shared<RenderStageTask<T>>(this, &context)};
    }
    void GetRequiredSourceRect(const PixelRect& tile, const PixelRect&, const RenderContext<T>&, int, int,
                               PixelRect& required) const override
    {
        required = tile;
    }

    int tiles = 0;
};

template <typename T>
class CountingPipeline : public RenderPipeline<T>
{
public:
    // Members are initialised before the constructor body runs, so stage already exists when it is
    // pushed; tests read its tiles through the same shared pointer.
    CountingPipeline() { this->stages.push_back(stage); }
    std::shared_ptr<CountingStage<T>> stage = std::make_shared<CountingStage<T>>();
};

// A filter of the product with a two-row table, distinct capability answers and counting pipelines.
class TestFilter : public VelarixFilter
{
public:
    // The values 11 to 18 are all distinct, so a test can tell which capability the host asked
    // for.
    int Capability1() const override { return 11; }
    int Capability2() const override { return 12; }
    int Capability3() const override { return 13; }
    int Capability4() const override { return 14; }
    int Capability5() const override { return 15; }
    int Capability6() const override { return 16; }
    std::pair<int, int> CapabilityPair() const override { return {17, 18}; }
    const char* GetFilterId() const override { return "Test Filter \xE9"; }
    QString GetClassName() const override { return QStringLiteral("TestFilter"); }
    const QList<FilterParameter>& GetParameterTable() const override
    {
        // A static local is built once, on first call, and shared by every TestFilter, so the
        // returned reference stays valid.
        static const QList<FilterParameter> table = {
            {KeyTestAlpha, QMetaType::Int, "Alpha", 7},
            {KeyTestText, QMetaType::QString, "Text", QStringLiteral("RGB: 1 2 3 ")},
        };
        return table;
    }
    RenderPipeline<unsigned char>& GetPipeline8Bit() override { return pipeline8Bit; }
    RenderPipeline<unsigned short>& GetPipeline16Bit() override { return pipeline16Bit; }
    RenderPipeline<float>& GetPipelineFloat() override { return pipelineFloat; }

    CountingPipeline<unsigned char> pipeline8Bit;
    CountingPipeline<unsigned short> pipeline16Bit;
    RenderPipeline<float> pipelineFloat;
};

// Makes a TestFilter for types 0 and 1, registered; nothing for other types.
inline std::shared_ptr<Filter> MakeTestFilter(int filterType)
{
    // Any other type gives nullptr, which callers must check.
    if (filterType != 0 && filterType != 1)
        return nullptr;
    auto filter = std::make_shared<TestFilter>();
    filter->SetFilterType(filterType);
    filter->RegisterParameters();
    return filter;
}
