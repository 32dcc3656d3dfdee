#pragma once

#include "core/AbortTester.h"
#include "core/Image.h"
#include "core/ParameterMap.h"
#include "core/RenderContext.h"
#include "tests/core/RecordingSink.h"
#include "tests/engine/TileImages.h"

#include <QVariant>

#include <memory>
#include <vector>

// Aborts once TestAbort has been called more than allowedTests times.
class CountingAbortTester : public AbortTester
{
public:
    explicit CountingAbortTester(int allowedTests = 1 << 30) : allowedTests(allowedTests) {}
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

    ParameterMap map;
    CountingAbortTester abortTester;
    RecordingSink sink;
    RenderContext<T> context;
};
