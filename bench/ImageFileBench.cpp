// Load and save of 24-megapixel (6000 x 4000) image files through ImageIO, files in the page cache.
// The save includes everything it does: the private metadata copy, encoding, metadata, sync and
// rename. SyncOfSavedSize times the sync of a file of the same size alone, its share of the save.
#include "core/image/Memory.h"
#include "platform/ImageFileProperties.h"
#include "platform/ImageIO.h"
#include "platform/JpegCodec.h"
#include "platform/RgbRaster.h"
#include "platform/TiffCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

struct Variant
{
    const char* file;
    int bytesPerSample;
    int compression; // 0: JPEG
};

const Variant kVariants[] = {{"none16.tif", 2, 1}, {"lzw16.tif", 2, 5}, {"deflate16.tif", 2, 8}, {"photo8.jpg", 1, 0}};

QString MakeFile(const Variant& variant)
{
    const QString path = Folder().filePath(variant.file);
    if (QFile::exists(path))
        return path;
    RgbRaster raster;
    raster.Allocate(kWidth, kHeight, variant.bytesPerSample);
    // A smooth gradient with some texture, roughly as compressible as a photograph.
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth * 3; ++x) {
            const uint32_t v = (x * 7 + y * 5 + ((x * y) % 13) * 40) % 65536;
            if (variant.bytesPerSample == 1)
                raster.Row(y)[x] = uint8_t(v >> 8);
            else
                reinterpret_cast<uint16_t*>(raster.Row(y))[x] = uint16_t(v);
        }
    QFile(path).open(QIODevice::WriteOnly);
    const ImageFileProperties properties;
    const MetadataAdder noMetadata = [](std::vector<unsigned char>&) {};
    if (variant.compression == 0)
        WriteJpeg(path, raster, properties, noMetadata);
    else
        WriteTiff(path, raster, variant.compression, properties, noMetadata);
    return path;
}

std::shared_ptr<QMImageBuffer> Copy(const QMImageBuffer& source)
{
    auto copy = std::make_shared<QMImageBuffer>(source);
    const size_t bytes = size_t(source.rowBytes) * source.bounds.Height();
    copy->data = AllocateMemory(bytes);
    std::memcpy(copy->data, source.data, bytes);
    copy->ownsData = true;
    return copy;
}

int64_t PixelBytes(const Variant& variant)
{
    return int64_t(kWidth) * kHeight * 3 * variant.bytesPerSample;
}

void Load(benchmark::State& state)
{
    const Variant& variant = kVariants[state.range(0)];
    const QString path = MakeFile(variant);
    for (auto _ : state) {
        ImageIO io(std::chrono::milliseconds(0));
        io.Load(path);
        benchmark::DoNotOptimize(io.image->data);
    }
    state.SetBytesProcessed(state.iterations() * PixelBytes(variant));
    state.SetLabel(variant.file);
}

void Save(benchmark::State& state)
{
    const Variant& variant = kVariants[state.range(0)];
    const QString path = MakeFile(variant);
    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    for (auto _ : state) {
        state.PauseTiming();
        io.result = Copy(*io.image);
        state.ResumeTiming();
        io.Save(path);
    }
    state.SetBytesProcessed(state.iterations() * PixelBytes(variant));
    state.SetLabel(variant.file);
}

void SyncOfSavedSize(benchmark::State& state)
{
    const Variant& variant = kVariants[state.range(0)];
    const QString saved = MakeFile(variant);
    const QByteArray bytes = [&] {
        QFile file(saved);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const QByteArray path = QFile::encodeName(Folder().filePath("sync.bin"));
    for (auto _ : state) {
        state.PauseTiming();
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

BENCHMARK(Load)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SyncOfSavedSize)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
