// Load and save of 24-megapixel (6000 x 4000) image files through ImageIO, files in the page cache.
// The save includes everything it does: the private metadata copy, encoding, metadata, sync and
// rename. SyncOfSavedSize times the sync of a file of the same size alone, its share of the save.
#include "bench/BenchSupport.h"
#include "core/image/Memory.h"
#include "platform/ImageIO.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One test file: its name in the benchmarks' folder, and the bytes per sample and compression that
// WritePhotoFile takes.
struct Variant
{
    const char* file;
    int bytesPerSample;
    int compression; // 0: JPEG
};

// Indexed by state.range(0), and DenseRange(0, 3) below runs all four. Codes 1, 5 and 8 are TIFF's
// none, LZW and Deflate.
const Variant Variants[] = {{"none16.tif", 2, 1}, {"lzw16.tif", 2, 5}, {"deflate16.tif", 2, 8}, {"photo8.jpg", 1, 0}};

// WritePhotoFile writes each file only once, so Load, Save and SyncOfSavedSize share the same file
// for a variant.
QString MakeFile(const Variant& variant)
{
    return WritePhotoFile(variant.file, variant.bytesPerSample, variant.compression);
}

// Copies the buffer's fields, then gives the copy its own block of rowBytes x height bytes, which
// it owns: rows of 36000 bytes over 4000 rows make 144,000,000 bytes.
std::shared_ptr<QMImageBuffer> Copy(const QMImageBuffer& source)
{
    auto copy = std::make_shared<QMImageBuffer>(source);
    const size_t bytes = size_t(source.rowBytes) * source.bounds.Height();
    copy->data = AllocateMemory(bytes);
    std::memcpy(copy->data, source.data, bytes);
    copy->ownsData = true;
    return copy;
}

// The decoded pixel bytes, not the file size, so compressed and uncompressed variants report
// comparable throughput: 6000 x 4000 x 3 x 2 = 144,000,000 for 16-bit and half that for the JPEG.
int64_t PixelBytes(const Variant& variant)
{
    return int64_t(PhotoWidth) * PhotoHeight * 3 * variant.bytesPerSample;
}

void Load(benchmark::State& state)
{
    const Variant& variant = Variants[state.range(0)];
    const QString path = MakeFile(variant);
    for (auto _ : state) {
        // A new ImageIO for each iteration, so every load starts with no image held.
        ImageIO io(std::chrono::milliseconds(0));
        io.Load(path);
        benchmark::DoNotOptimize(io.image->data);
    }
    state.SetBytesProcessed(state.iterations() * PixelBytes(variant));
    state.SetLabel(variant.file);
}

void Save(benchmark::State& state)
{
    const Variant& variant = Variants[state.range(0)];
    const QString path = MakeFile(variant);
    // The file is loaded once, outside the loop; each save writes back to the same path.
    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    for (auto _ : state) {
        state.PauseTiming();
        // Each save gets a fresh result copied from the loaded image, and the copying is paused
        // out of the timing.
        io.result = Copy(*io.image);
        state.ResumeTiming();
        io.Save(path);
    }
    state.SetBytesProcessed(state.iterations() * PixelBytes(variant));
    state.SetLabel(variant.file);
}

void SyncOfSavedSize(benchmark::State& state)
{
    const Variant& variant = Variants[state.range(0)];
    const QString saved = MakeFile(variant);
    // The saved file's bytes are read once, so each iteration can write a file of exactly that
    // size.
    const QByteArray bytes = [&] {
        QFile file(saved);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const QByteArray path = QFile::encodeName(BenchFolder().filePath("sync.bin"));
    for (auto _ : state) {
        state.PauseTiming();
        // O_TRUNC makes each iteration write a whole new file, leaving its pages unwritten to disk
        // for the timed fsync to flush. Only the fsync is timed; the write and the close are
        // paused out.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            state.SkipWithError("write failed");
        state.ResumeTiming();
        ::fsync(fd);
        state.PauseTiming();
        ::close(fd);
        state.ResumeTiming();
    }
    state.SetLabel(variant.file);
}

// DenseRange(0, 3) gives one run per variant, four for each benchmark.
BENCHMARK(Load)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SyncOfSavedSize)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
