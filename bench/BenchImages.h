#pragma once

// What the benchmarks that load files share: a generated 6000 x 4000 16-bit uncompressed TIFF and
// a typical Color Film look (tone curve, warming, saturation, grain, vignette, sharpening).
#include "core/parameters/ParameterMap.h"
#include "curves/CurveSet.h"
#include "engine/filters/FilmParameterKeys.h"
#include "platform/ImageFileProperties.h"
#include "platform/RgbRaster.h"
#include "platform/TiffCodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

inline constexpr uint32_t BenchImageWidth = 6000;
inline constexpr uint32_t BenchImageHeight = 4000;

// A temporary folder for the benchmark's files, removed when the program ends.
inline QTemporaryDir& BenchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The generated TIFF, written once per run of the program.
inline QString BenchTiffFile()
{
    const QString path = BenchFolder().filePath("source.tif");
    if (QFile::exists(path))
        return path;
    RgbRaster raster;
    raster.Allocate(BenchImageWidth, BenchImageHeight, 2);
    for (uint32_t y = 0; y < BenchImageHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(raster.Row(y));
        for (uint32_t x = 0; x < BenchImageWidth * 3; ++x)
            row[x] = uint16_t((x * 7 + y * 5 + ((x * y) % 13) * 40) % 65536);
    }
    QFile(path).open(QIODevice::WriteOnly);
    WriteTiff(path, raster, 1, ImageFileProperties(), [](std::vector<unsigned char>&) {});
    return path;
}

inline QString SCurveText()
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

inline ParameterMap TypicalColorFilmLook()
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
