// The tone-curve editor with 25 points and tone values in each of the four channels:
// - DragStep: one mouse move of a grabbed point on the chart (the point moved, the curve text
//   reported, the fields' corrections applied) and the chart painted into an image, which
//   rebuilds the segments of all four channels;
// - Paint: the chart painted alone, its segments valid.
// Times are per iteration in milliseconds; the aggregates give the median of five repetitions.
#include "bench/BenchSupport.h"
#include "controls/CurveCanvas.h"
#include "controls/ToneCurveControl.h"
#include "curves/CurveSet.h"
#include "curves/ToneCurveKeys.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>

int qInitResources_velarix_gui();

namespace {

// A channel text of 25 points on a gentle S-curve, with all four tone values set.
QString FullChannelText(int channel)
{
    CurveSet curves;
    for (int i = 0; i < CurveSetData::MaxPoints; ++i) {
        const float x = float(i) / 24.0f;
        curves.SetPoint(channel, x, x + 0.05f * x * (1.0f - x) * (x - 0.5f));
    }
    curves.midtones[channel] = 0.2f;
    curves.contrast[channel] = 0.3f;
    curves.shadows[channel] = -0.1f;
    curves.highlights[channel] = 0.15f;
    CurveSetData data;
    curves.GetData(data);
    return data.ChannelToText(channel);
}

// A Color Film run with the editor built and every channel full.
class EditorSetUp
{
public:
    EditorSetUp()
        : run(CreateGeneralFilter(&host, 1, CreateFilter), DeleteGeneralFilter)
        , control(std::make_unique<ToneCurveControl>())
        , canvas(control->findChild<CurveCanvas*>())
        , image(canvas->size(), QImage::Format_ARGB32_Premultiplied)
    {
        for (int channel = 0; channel < CurveSet::ChannelCount; ++channel)
            control->SetValueWithKey(ToneCurveKeys[channel], FullChannelText(channel));
    }

    void Send(QEvent::Type type, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    void Paint()
    {
        image.fill(Qt::white);
        canvas->render(&image);
    }

    TestHostAdapter host {4, 4, 1, 3};
    std::shared_ptr<IGeneralFilter> run;
    std::unique_ptr<ToneCurveControl> control;
    CurveCanvas* canvas;
    QImage image;
};

void DragStep(benchmark::State& state)
{
    EditorSetUp editor;
    editor.Send(QEvent::MouseButtonPress, QPoint(130, 130)); // grabs the middle point
    int step = 0;
    for (auto _ : state) {
        // Back and forth within the gap to the neighbours, 10.8 pixels on either side.
        editor.Send(QEvent::MouseMove, QPoint(++step % 2 ? 127 : 133, 128));
        editor.Paint();
    }
    editor.Send(QEvent::MouseButtonRelease, QPoint(133, 128));
}

void Paint(benchmark::State& state)
{
    EditorSetUp editor;
    editor.Paint();
    for (auto _ : state)
        editor.Paint();
}

} // namespace

BENCHMARK(DragStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Paint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInitResources_velarix_gui();
    return RunBenchmarks<QApplication>(argc, argv);
}
