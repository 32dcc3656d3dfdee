// A batch of four 16-bit uncompressed TIFF files of 6 (3000 x 2000) or 24 (6000 x 4000) megapixels,
// the benchmark's argument, through Color Film with a typical look (tone curve, warming, saturation,
// grain, vignette, sharpening): load, render and save of each file as the program's batch does it.
// LoadAndSave times the file work alone. Reports seconds per file, megapixels per second, the
// process's peak resident memory and that peak in images (one image is its 16-bit RGB pixels); run
// each size in a process of its own for a peak of its own. The batch fixes the grain seed and its
// label holds the SHA-256 of each file it wrote, so that a faster batch can be checked for equal
// output.
#include "bench/BenchSupport.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "platform/ImageIO.h"
#include "tests/app/AdapterWithWindow.h"

#include <QApplication>
#include <QFile>

#include <cmath>

#include <sys/resource.h>

namespace {

constexpr int Files = 4;

// The width and height of a 3:2 photo of the given megapixels.
PixelRect PhotoOf(int megapixels)
{
    const int width = static_cast<int>(std::lround(1000.0 * std::sqrt(megapixels * 1.5)));
    return PixelRect(0, 0, width, width * 2 / 3);
}

// Each run copies the uncompressed 16-bit source file of the photo's size over the batch's files.
QStringList FreshBatch(const PixelRect& photo)
{
    const QString source = WritePhotoFile(QString("source%1x%2.tif").arg(photo.Width()).arg(photo.Height()), 2, 1,
                                          photo.Width(), photo.Height());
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

void ReportPerFile(benchmark::State& state, const PixelRect& photo)
{
    const double files = double(Files) * state.iterations();
    const double pixels = double(photo.Width()) * photo.Height();
    state.counters["s/file"] = benchmark::Counter(files, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["MP/s"] = benchmark::Counter(files * pixels / 1e6, benchmark::Counter::kIsRate);
    state.counters["peak MB"] = PeakResidentMegabytes();
    state.counters["peak images"] = PeakResidentMegabytes() * 1024.0 * 1024.0 / (pixels * 6.0);
}

void Batch(benchmark::State& state)
{
    const PixelRect photo = PhotoOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        AdapterWithWindow<> program;
        program.adapter.SetFiles(FreshBatch(photo));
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
    ReportPerFile(state, photo);
}

void LoadAndSave(benchmark::State& state)
{
    const PixelRect photo = PhotoOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList paths = FreshBatch(photo);
        state.ResumeTiming();
        for (const QString& path : paths) {
            ImageIO file;
            file.Load(path);
            file.result = file.image;
            file.Save(path);
        }
    }
    ReportPerFile(state, photo);
}

BENCHMARK(Batch)->ArgName("MP")->Arg(6)->Arg(24)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(LoadAndSave)->ArgName("MP")->Arg(6)->Arg(24)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarks<QApplication>(argc, argv);
}
