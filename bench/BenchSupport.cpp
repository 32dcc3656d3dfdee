#include "bench/BenchSupport.h"

#include "core/parameters/ParameterMap.h"
#include "filter/IGeneralFilter.h"
#include "filter/SettingReader.h"
#include "platform/ImageFileProperties.h"
#include "platform/JpegCodec.h"
#include "platform/RgbRaster.h"
#include "platform/TiffCodec.h"

#include <QFile>

QTemporaryDir& BenchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString WritePhotoFile(const QString& fileName, int bytesPerSample, int compression)
{
    const QString path = BenchFolder().filePath(fileName);
    if (QFile::exists(path))
        return path;
    RgbRaster raster;
    raster.Allocate(PhotoWidth, PhotoHeight, bytesPerSample);
    for (uint32_t y = 0; y < raster.height; ++y)
        for (uint32_t x = 0; x < raster.width * 3; ++x) {
            const uint32_t v = (x * 7 + y * 5 + ((x * y) % 13) * 40) % 65536;
            if (bytesPerSample == 1)
                raster.Row(y)[x] = uint8_t(v >> 8);
            else
                reinterpret_cast<uint16_t*>(raster.Row(y))[x] = uint16_t(v);
        }
    QFile(path).open(QIODevice::WriteOnly);
    const ImageFileProperties properties;
    const MetadataAdder noMetadata = [](std::vector<unsigned char>&) {};
    if (compression == 0)
        WriteJpeg(path, raster, properties, noMetadata);
    else
        WriteTiff(path, raster, compression, properties, noMetadata);
    return path;
}

bool LoadBenchSetting(IGeneralFilter& run, const QString& fileName)
{
    // Files that name no language read as false; their parameters are read all the same.
    ParameterMap setting;
    LoadSettingFile(QStringLiteral(VELARIX_BENCH_DATA "/") + fileName, &setting);
    return !setting.isEmpty() && run.SetParameters(setting) == QMResult::Done;
}
