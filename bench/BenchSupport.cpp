/*
 * Helpers shared by the benchmarks: generated photo files in a temporary folder, loading of stored
 * settings, a fixed grain seed, SHA-256 digests of samples and files, an event loop that waits for
 * a condition, and a typical Color Film look. Photo files and settings live in files; hashes let
 * two runs be compared for equal output.
 */
#include "bench/BenchSupport.h"

#include "core/parameters/ParameterMap.h"
#include "curves/CurveSet.h"
#include "engine/filters/BlackAndWhite.h"
#include "engine/filters/ColorFilm.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "filter/IGeneralFilter.h"
#include "filter/SettingReader.h"
#include "platform/ImageFileProperties.h"
#include "platform/JpegCodec.h"
#include "platform/RgbRaster.h"
#include "platform/TiffCodec.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTimer>

QTemporaryDir& BenchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString WritePhotoFile(const QString& fileName, int bytesPerSample, int compression, int width, int height)
{
    const QString path = BenchFolder().filePath(fileName);
    // A file of that name is written once per run and reused after that, whatever arguments later
    // calls give.
    if (QFile::exists(path))
        return path;
    RgbRaster raster;
    raster.Allocate(width, height, bytesPerSample);
    for (uint32_t y = 0; y < raster.height; ++y)
        for (uint32_t x = 0; x < raster.width * 3; ++x) {
            // The pattern is deterministic, so equal sizes give equal files; 8-bit files keep its
            // high byte, 16-bit files the whole value.
            const uint32_t v = (x * 7 + y * 5 + ((x * y) % 13) * 40) % 65536;
            if (bytesPerSample == 1)
                raster.Row(y)[x] = uint8_t(v >> 8);
            else
                reinterpret_cast<uint16_t*>(raster.Row(y))[x] = uint16_t(v);
        }
    QFile output(path);
    output.open(QIODevice::WriteOnly);
    const ImageFileProperties properties;
    const MetadataAdder noMetadata = [](std::vector<unsigned char>&) {};
    // Compression 0 selects JPEG; any other value is passed to the TIFF writer as its compression.
    if (compression == 0)
        WriteJpeg(output.handle(), raster, properties, noMetadata);
    else
        WriteTiff(output.handle(), raster, compression, properties, noMetadata);
    return path;
}

bool LoadBenchSetting(IGeneralFilter& run, const QString& fileName)
{
    // Files that name no language read as false; their parameters are read all the same.
    ParameterMap setting;
    LoadSettingFile(QStringLiteral(VELARIX_BENCH_DATA "/") + fileName, &setting);
    // An empty map counts as failure before the filter sees it, as does any result other than
    // Done.
    return !setting.isEmpty() && run.SetParameters(setting) == QMResult::Done;
}

void FixFilmSeed(int seed)
{
    Filter* filter = CurrentGeneralFilter->GetFilter().get();
    // Both bit-depth pipelines get the seed, so the grain repeats at either depth; any other
    // filter type is left alone.
    if (auto* film = dynamic_cast<ColorFilm*>(filter)) {
        film->ColorFilmPipeline8Bit().SetSeedValueForTesting(seed);
        film->ColorFilmPipeline16Bit().SetSeedValueForTesting(seed);
    } else if (auto* blackAndWhite = dynamic_cast<BlackAndWhite*>(filter)) {
        blackAndWhite->BlackAndWhitePipeline8Bit().SetSeedValueForTesting(seed);
        blackAndWhite->BlackAndWhitePipeline16Bit().SetSeedValueForTesting(seed);
    }
}

std::string SampleSha256(int width, int height, int samplesPerPixel, int bytesPerChannel,
                         const std::function<int(int x, int y, int k)>& sample)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray row;
    for (int y = 0; y < height; ++y) {
        row.clear();
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < samplesPerPixel; ++k) {
                const int v = sample(x, y, k);
                // Each sample is stored low byte first, and the high byte is added only for 2-byte
                // channels, so an 8-bit digest covers one byte a sample.
                row.append(char(v & 0xff));
                if (bytesPerChannel == 2)
                    row.append(char(v >> 8));
            }
        hash.addData(row);
    }
    return hash.result().toHex().toStdString();
}

void ProcessEventsUntil(const std::function<bool()>& done)
{
    QTimer recheck;
    // The 5 ms timer wakes the event loop, so done is checked again even when no other event
    // arrives.
    recheck.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::string FileSha256(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An unreadable file gives an empty string, not a digest.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex().toStdString();
}

namespace {

// A gentle S-curve on the master channel.
QString SCurveText()
{
    // Every channel starts as the straight line from 0 to 1; the master channel then gets 0.25 to
    // 0.2 and 0.75 to 0.8, and only its text is returned.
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

} // namespace

// Sets the tone curve, warming, saturation, grain and vignette values that the batch benchmark
// renders with.
ParameterMap TypicalColorFilmLook()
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
