#pragma once

#include "core/parameters/ParameterMap.h"
#include "core/render/AbortTester.h"
#include "core/render/RenderContext.h"
#include "core/render/RenderStage.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/VelarixFilter.h"
#include "tests/core/RecordingSink.h"
#include "tests/engine/TileImages.h"

#include <QVariant>

#include <utility>
#include <vector>

// Aborts once TestAbort has been called more than allowedTests times.
class CountingAbortTester : public AbortTester
{
public:
    explicit CountingAbortTester(int allowedTests = 1 << 30)
        : allowedTests(allowedTests)
    {
    }
    bool IsAborted() const override { return ++tests > allowedTests; }

    mutable int tests = 0;

private:
    int allowedTests;
};

// What a film step is run with: a parameter map, an abort tester, a progress sink and a
// context over them.
template <typename T = float>
struct StepFixture
{
    StepFixture()
    {
        context.parameters = &map;
        context.abortTester = &abortTester;
    }

    void Set(int key, const QVariant& value) { map.insert(key, value); }

    // Selects and filters the whole of bounds: every bound of the context, at both scales.
    void SelectWhole(const PixelRect& bounds)
    {
        context.selectionBounds = context.filterBounds = bounds;
        context.selectionBoundsAtRenderScale = context.filterBoundsAtRenderScale = bounds;
    }

    // Runs every task the stage makes of the context.
    void RunTasks(RenderStage<T>& stage, unsigned taskCount)
    {
        for (const auto& task : stage.CreateTasks(taskCount, context))
            task->Run();
    }

    ParameterMap map;
    CountingAbortTester abortTester;
    RecordingSink sink;
    RenderContext<T> context;
};

// Parameter keys with the values a test gives them.
using KeyValues = std::vector<std::pair<int, QVariant>>;

// Every Black and White step switched on but push, blur, sharpening and halation.
inline const KeyValues BlackAndWhiteSteps = {
    {KeyIRco, 40}, {KeyBWcm, "40 35 25 1"}, {KeyBW1s, 60}, {KeyBW1p, 30}, {KeyBW2s, 40}, {KeyBW2p, 80}, {KeyCGst, 60.0},
    {KeyCGgo, 60}, {KeyVXva, 40},           {KeyVXda, 30}, {KeyDSst, 40}, {KeyDSss, 40}, {KeyIntn, 80}, {KeyRndS, 5},
};

// Push processing, blur, sharpening and halation's reserved margin.
inline const KeyValues FocusSteps = {
    {KeyBWpu, 1.0},  {KeyCFbo, 30},   {KeyCFbr, 20.0}, {KeyCFlb, 20},
    {KeyCFsa, 30.0}, {KeyCFst, 10.0}, {KeyIRho, 50},   {KeyIRhg, 20.0},
};

// The values of first followed by those of second.
inline KeyValues Joined(KeyValues first, const KeyValues& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline void Insert(ParameterMap& map, const KeyValues& values)
{
    for (const auto& [key, value] : values)
        map.insert(key, value);
}
