// The whole installation into fresh temporary program, data and configuration folders, with the
// association and the desktop database updates, and the uninstall of such an installation.
#include "bench/BenchSupport.h"
#include "installer/InstallProcedure.h"
#include "installer/UninstallProcedure.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Points the folders that the installation uses into a fresh temporary folder.
class TemporaryRoots
{
public:
    TemporaryRoots()
    {
        for (const char* variable : {"QUILLMARK_OPT_DIR", "QUILLMARK_SYSTEM_DATA_DIR", "QUILLMARK_SYSTEM_CONFIG_DIR",
                                     "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const QString folder = root.path() + '/' + variable;
            QDir().mkpath(folder);
            qputenv(variable, QFile::encodeName(folder));
        }
    }

private:
    QTemporaryDir root;
};

void Install(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            TemporaryRoots roots;
            InstallSession session;
            state.ResumeTiming();
            RunInstall(session, nullptr);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void Uninstall(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            TemporaryRoots roots;
            InstallSession session;
            RunInstall(session, nullptr);
            state.ResumeTiming();
            UninstallProduct(QStringLiteral("Velarix 3"));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(Install)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Uninstall)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
