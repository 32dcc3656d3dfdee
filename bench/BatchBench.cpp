// A batch of four 24-megapixel (6000 x 4000) 16-bit uncompressed TIFF files through Color Film with a
// typical look (tone curve, warming, saturation, grain, vignette, sharpening): load, render and
// save of each file as the program's batch does it. LoadAndSave times the file work alone.
// Reports seconds per file, megapixels per second and the process's peak resident memory.
#include "bench/BenchSupport.h"
#include "curves/CurveSet.h"
#include "engine/filters/CreateFilter.h"
#include "engine/filters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "platform/ImageIO.h"
#include "tests/app/AdapterWithWindow.h"

#include <QApplication>
#include <QFile>

#include <sys/resource.h>

namespace {

constexpr int Files = 4;

// Each run copies the uncompressed 16-bit source file over the batch's files.
QStringList FreshBatch()
{
    const QString source = WritePhotoFile("source.tif", 2, 1);
    QStringList paths;
    for (int i = 0; i < Files; ++i) {
        const QString path = BenchFolder().filePath(QString("photo%1.tif").arg(i));
        QFile::remove(path);
        QFile::copy(source, path);
        paths << path;
    }
    return paths;
}

QString SCurveText()
{
    CurveSet curves;
    for (int c = 0; c < CurveSet::ChannelCount; ++c) {
        curves.SetPoint(c, 0.0f, 0.0f);
        curves.SetPoint(c, 1.0f, 1.0f);
    }
    curves.SetPoint(0, 0.25f, 0.2f);
    curves.SetPoint(0, 0.75f, 0.8f);
    CurveSetData data;
    curves.GetData(data);
    return data.ChannelToText(0);
}

ParameterMap LookParameters()
{
    ParameterMap p;
    p[KeyCErg] = SCurveText();
    p[KeyCFwa] = 20;
    p[KeyCFsb] = 15;
    p[KeyCSbr] = 10;
    p[KeyCFsa] = 10.0;
    p[KeyCFsr] = 25.0;
    p[KeyCFst] = 5.0;
    p[KeyCGst] = 60.0;
    p[KeyCGsh] = 30.0;
    p[KeyCGmi] = 60.0;
    p[KeyCGhi] = 40.0;
    p[KeyCGgo] = 60;
    p[KeyCGgc] = 30;
    p[KeyVXva] = -30;
    p[KeyVXvs] = 20;
    return p;
}

double PeakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void ReportPerFile(benchmark::State& state)
{
    const double files = double(Files) * state.iterations();
    state.counters["s/file"] = benchmark::Counter(files, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["MP/s"] = benchmark::Counter(files * PhotoWidth * PhotoHeight / 1e6, benchmark::Counter::kIsRate);
    state.counters["peak MB"] = PeakResidentMegabytes();
}

void Batch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        AdapterWithWindow<> program;
        program.adapter.SetFiles(FreshBatch());
        // The other files' fresh maps keep the look in force.
        program.adapter.SetImageParameters(LookParameters());
        IGeneralFilter* run = CreateGeneralFilter(&program.adapter, 1, CreateFilter);
        state.ResumeTiming();
        const QMResult result = program.adapter.ProcessAllImages(run);
        state.PauseTiming();
        if (result != QMResult::Done || !program.adapter.Log().isEmpty())
            state.SkipWithError("the batch failed");
        DeleteGeneralFilter(run);
        state.ResumeTiming();
    }
    ReportPerFile(state);
}

void LoadAndSave(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList paths = FreshBatch();
        state.ResumeTiming();
        for (const QString& path : paths) {
            ImageIO file;
            file.Load(path);
            file.result = file.image;
            file.Save(path);
        }
    }
    ReportPerFile(state);
}

BENCHMARK(Batch)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(LoadAndSave)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarks<QApplication>(argc, argv);
}
