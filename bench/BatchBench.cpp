// A batch of four 24-megapixel (6000 x 4000) 16-bit uncompressed TIFF files through Color Film with a
// typical look (tone curve, warming, saturation, grain, vignette, sharpening): load, render and
// save of each file as the program's batch does it. LoadAndSave times the file work alone.
// Reports seconds per file, megapixels per second and the process's peak resident memory. The batch
// fixes the grain seed and its label holds the SHA-256 of each file it wrote, so that a faster
// batch can be checked for equal output.
#include "bench/BenchSupport.h"
#include "engine/filters/CreateFilter.h"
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

// "photo0.tif=<SHA-256> photo1.tif=<SHA-256> ..." of the batch's files.
std::string WrittenFileHashes()
{
    std::string hashes;
    for (int i = 0; i < Files; ++i) {
        const QString name = QString("photo%1.tif").arg(i);
        hashes += (i > 0 ? " " : "") + name.toStdString() + "=" + FileSha256(BenchFolder().filePath(name));
    }
    return hashes;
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
        program.adapter.SetImageParameters(TypicalColorFilmLook());
        IGeneralFilter* run = CreateGeneralFilter(&program.adapter, 1, CreateFilter);
        FixFilmSeed(7);
        state.ResumeTiming();
        const QMResult result = program.adapter.ProcessAllImages(run);
        state.PauseTiming();
        if (result != QMResult::Done || !program.adapter.Log().isEmpty())
            state.SkipWithError("the batch failed");
        DeleteGeneralFilter(run);
        state.SetLabel(WrittenFileHashes());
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
