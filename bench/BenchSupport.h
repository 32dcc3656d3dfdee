#pragma once

// Helpers shared by the benchmark programs: the generated images, their folder, the looks stored
// next to the benchmarks and the main that runs them.
#include "core/image/Image.h"
#include "core/render/AbortTester.h"
#include "core/support/PixelRect.h"
#include "system/ElevationMarks.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>

class IGeneralFilter;
class ParameterMap;

// The size of the generated photographs, 24 megapixels.
constexpr int PhotoWidth = 6000;
constexpr int PhotoHeight = 4000;
inline const PixelRect PhotoBounds(0, 0, PhotoWidth, PhotoHeight);

// A render that is never cancelled.
class NeverAborted : public AbortTester
{
public:
    bool IsAborted() const override { return false; }
};

// The temporary folder of the generated files, removed when the program ends.
QTemporaryDir& BenchFolder();

// Writes a generated photograph of width x height pixels to fileName in the benchmarks' folder once
// and returns its path: a smooth gradient with some texture, roughly as compressible as a
// photograph, with bytesPerSample 1 or 2, compression 0 for JPEG or else the TIFF compression code.
QString WritePhotoFile(const QString& fileName, int bytesPerSample, int compression, int width = PhotoWidth,
                       int height = PhotoHeight);

// Hands the parameters of the setting file of that name next to the benchmarks to the run; false when
// the file holds none or the run refuses them.
bool LoadBenchSetting(IGeneralFilter& run, const QString& fileName);

// Fixes the grain seed of the current run's film filter, which otherwise follows the clock, so that
// equal renders give equal output.
void FixFilmSeed(int seed);

// The SHA-256 in hex of an image's samples read through sample(x, y, k), in row-major order, 16-bit
// samples little-endian.
std::string SampleSha256(int width, int height, int samplesPerPixel, int bytesPerChannel,
                         const std::function<int(int x, int y, int k)>& sample);

// The SHA-256 in hex of a file's bytes; empty when it cannot be read.
std::string FileSha256(const QString& path);

// Processes events until done holds, sleeping while none comes, as the program's event loop does
// (a spinning loop would take a core from the render). What changes in a slot is seen at once; a
// timer rechecks every few milliseconds what changes on other threads.
void ProcessEventsUntil(const std::function<bool()>& done);

// A typical Color Film look: tone curve, warming, saturation, grain, vignette and sharpening.
ParameterMap TypicalColorFilmLook();

// Fills every sample with the ramp (7i + 13y) mod modulus, i the sample's index in its row y;
// floating-point samples are divided by modulus - 1.
template <typename T>
void FillRamp(Image<T>& image, int modulus)
{
    const PixelRect bounds = image.Bounds();
    const int rowSamples = bounds.Width() * image.Layout().samplesPerPixel;
    for (int y = 0; y < bounds.Height(); ++y) {
        T* row = image.Address(bounds.left, bounds.top + y);
        for (int i = 0; i < rowSamples; ++i) {
            const int value = (i * 7 + y * 13) % modulus;
            if constexpr (std::is_floating_point_v<T>)
                row[i] = static_cast<T>(value) / static_cast<T>(modulus - 1);
            else
                row[i] = static_cast<T>(value);
        }
    }
}

// The main of every benchmark program: runs the benchmarks the command line selects inside an
// application object of the given type named as the program's, with the settings and data folders
// in a fresh temporary folder so that every preference keeps its default. It first removes the
// marks of an elevated start, so that root started through sudo, pkexec, doas or su takes the
// folders the benchmarks set (the installation's among them) instead of the system's own.
template <typename Application = QCoreApplication>
int RunBenchmarks(int argc, char** argv)
{
    ClearElevationMarks();
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.path()), 1);
    Application application(argc, argv);
    QCoreApplication::setOrganizationName("Quillmark");
    QCoreApplication::setApplicationName("Velarix 3");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
