// The installer's window: the time from building the program's objects to the first page on the
// screen, and the whole installation through the wizard into temporary folders with the longest
// time the window went without handling its events.
#include "bench/BenchSupport.h"
#include "installer/InstallModel.h"
#include "installer/InstallModelController.h"
#include "installer/InstallState.h"
#include "installer/InstallStateControllerImpl.h"
#include "installer/InstallerStrings.h"
#include "installer/gui/CMainWnd.h"
#include "installer/gui/MessageLoop.h"
#include "system/Resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Notes the window's first paint.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
    bool painted = false;
};

// The installer's objects in the order of its program.
struct Installer
{
    Installer()
    {
        model.AddListener(&modelController);
        states.AddListener(&modelController);
        window = std::make_unique<CMainWnd>(loop, model, states);
    }

    InstallModel model;
    InstallStateControllerImpl states;
    InstallModelController modelController {model, states};
    MessageLoop loop;
    std::unique_ptr<CMainWnd> window;
};

void StartToFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        Installer installer;
        FirstPaint paint;
        installer.window->installEventFilter(&paint);
        installer.window->show();
        while (!paint.painted)
            QCoreApplication::processEvents();
        state.PauseTiming();
        installer.window.reset();
        state.ResumeTiming();
    }
}

// Installs through the wizard while a timer that fires only when events are handled notes the
// longest gap between two of its turns.
void InstallationPumpGaps(benchmark::State& state)
{
    QTemporaryDir roots;
    for (const char* name : {"QUILLMARK_OPT_DIR", "QUILLMARK_SYSTEM_DATA_DIR", "QUILLMARK_SYSTEM_CONFIG_DIR"})
        qputenv(name, (roots.path() + "/" + name).toLocal8Bit());
    qint64 longestGap = 0;
    for (auto _ : state) {
        Installer installer;
        installer.window->show();
        installer.window->findChild<QCheckBox*>("1002")->click();
        QElapsedTimer clock;
        qint64 lastTurn = 0;
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastTurn);
            lastTurn = clock.elapsed();
        });
        turns.start(0);
        clock.start();
        installer.window->findChild<QPushButton*>("next")->click();
        longestGap = std::max(longestGap, clock.elapsed() - lastTurn);
        if (installer.states.GetState() != InstallState::Register)
            state.SkipWithError("the installation did not end on the registration page");
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
}

} // namespace

BENCHMARK(StartToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(InstallationPumpGaps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SetResourceStringTable(InstallerStringTable());
    return RunBenchmarks<QApplication>(argc, argv);
}
