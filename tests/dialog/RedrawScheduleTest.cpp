// The redraw schedule on the fake clock: aborts, and the two preview passes after the last change.
#include "tests/dialog/DialogFixture.h"

#include <algorithm>
#include <vector>

namespace {

// Each kind picks one dialog call in the test's switch; Geometry and Render both go through
// TriggerRedraw, with different reasons.
enum class Action
{
    Change,   // a control's value changed
    Tick,     // the 10 ms timer
    Geometry, // the view moved or zoomed (reason 2)
    Reload,   // the pyramid completed
    Render    // reason 3
};

// One event at a time in milliseconds after the test's start; steps run in vector order, so steps
// sharing a time keep their listed order.
struct Step
{
    qint64 at;
    Action action;
};

// The expected counts: how often rerunFilterComingSoon fires, and the times relative to start of
// each FilterStep1 and FilterStep2 emission, in order.
struct ScheduleCase
{
    const char* name;
    std::vector<Step> steps;
    int aborts;
    std::vector<qint64> firstPasses;
    std::vector<qint64> secondPasses;
};

// The steps with a tick every 5 ms from..to, in time order; a tick follows the steps of its time.
std::vector<Step> With(std::vector<Step> steps, qint64 from, qint64 to)
{
    // Ticks are added inclusive at both ends, so With(steps, 0, 700) appends 141 ticks at 0, 5, …,
    // 700.
    for (qint64 t = from; t <= to; t += 5)
        steps.push_back({t, Action::Tick});
    // A plain sort could put a tick before a change of the same time; stable_sort keeps the passed
    // steps ahead of the ticks appended after them.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    return steps;
}

std::vector<Step> TenChangesFiveApart()
{
    std::vector<Step> steps;
    for (int i = 0; i < 10; ++i) {
        // Each change gets its own tick at once, and With adds ticks only from 50 on; the last
        // change is at 45, so the case expects the first pass at 55 and the second at 545.
        steps.push_back({i * 5, Action::Change});
        steps.push_back({i * 5, Action::Tick});
    }
    return With(steps, 50, 700);
}

class RedrawScheduleTest : public DialogTest, public ::testing::WithParamInterface<ScheduleCase>
{
};

TEST_P(RedrawScheduleTest, AbortsOncePerBurstAndSendsEachPassOnceAfterTheLastChange)
{
    PageDialog& shown = OpenDialog();
    // The passes of the dialog's own start go out first.
    clock.now += 1000;
    shown.RedrawTimerTimeout();
    // Step times count from start, 10 s past the opening tick, so the opening's own schedule has
    // long run out.
    const qint64 start = clock.now + 10000;
    int aborts = 0;
    std::vector<qint64> firstPasses;
    std::vector<qint64> secondPasses;
    // The counters are connected only after the opening tick, so passes of the dialog's start are
    // never counted.
    QObject::connect(&shown, &FilterDialog::rerunFilterComingSoon, [&] { ++aborts; });
    QObject::connect(&shown, &FilterDialog::FilterStep1, [&] { firstPasses.push_back(clock.now - start); });
    QObject::connect(&shown, &FilterDialog::FilterStep2, [&] { secondPasses.push_back(clock.now - start); });

    for (const Step& step : GetParam().steps) {
        // The fake clock is set before each call, so the dialog reads the step's time as now.
        clock.now = start + step.at;
        switch (step.action) {
        case Action::Change:
            // Using the step time as the value gives each change of a case a different value.
            shown.OnUIParameterChanged(KeyVXva, int(step.at));
            break;
        case Action::Tick:
            shown.RedrawTimerTimeout();
            break;
        case Action::Geometry:
            shown.TriggerRedraw(RedrawGeometryChanged);
            break;
        case Action::Reload:
            shown.ForceReloadOfImages();
            break;
        case Action::Render:
            shown.TriggerRedraw(RedrawRenderAgain);
            break;
        }
    }

    EXPECT_EQ(aborts, GetParam().aborts);
    EXPECT_EQ(firstPasses, GetParam().firstPasses);
    EXPECT_EQ(secondPasses, GetParam().secondPasses);
}

// Passes land on the first tick at or after their time: with changes at 0 and 11 the first passes
// come at 10 and 25, and the one second pass at 515. In RenderAgainDuringTheSecondWait the render
// at 300 restarts the wait, so the only second pass is at 800. The last argument names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Bursts, RedrawScheduleTest,
    ::testing::Values(
        ScheduleCase {"OneChange", With({{0, Action::Change}}, 0, 700), 1, {10}, {500}},
        ScheduleCase {"TenChangesWithin10ms", TenChangesFiveApart(), 1, {55}, {545}},
        ScheduleCase {
            "TwoChanges11msApart", With({{0, Action::Change}, {11, Action::Change}}, 0, 700), 2, {10, 25}, {515}},
        ScheduleCase {"ChangeExactly10msLaterKeepsTheBurst",
                      With({{0, Action::Change}, {10, Action::Change}}, 10, 700),
                      1,
                      {20},
                      {510}},
        ScheduleCase {"GeometryChange", With({{0, Action::Geometry}}, 0, 700), 1, {10}, {500}},
        ScheduleCase {"PyramidCompleted", With({{0, Action::Reload}}, 0, 700), 1, {10}, {500}},
        ScheduleCase {"RenderAgainDuringTheSecondWait",
                      With({{0, Action::Render}, {300, Action::Render}}, 0, 900),
                      2,
                      {10, 310},
                      {800}},
        ScheduleCase {"TicksWithoutARestartSendNothing", With({}, 0, 700), 0, {}, {}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.name); });

} // namespace
