#include "engine/pipelines/ColorFilmMainRenderStageTask.h"

#include "core/image/ImageBlockPool.h"
#include "core/image/ImageRectOperations.h"
#include "core/image/SingleChannelImage.h"
#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "core/render/ProgressRange.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/pipelines/FilmRenderTiles.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/ColorAdjustments.h"
#include "engine/steps/ColorGrain.h"
#include "engine/steps/DustAndScratches.h"
#include "engine/steps/DyeStrips.h"
#include "engine/steps/FilmTileTransfer.h"
#include "engine/steps/Focus.h"
#include "engine/steps/FocusMargin.h"
#include "engine/steps/ToneCurves.h"
#include "engine/steps/Vignette.h"

namespace {

// ClampUnit of count samples, four at a time.
void ClampRun(float* samples, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(samples + i, ClampUnit(_mm_loadu_ps(samples + i)));
    for (; i < count; ++i)
        samples[i] = ClampUnit(samples[i]);
}

// Sets every colour sample of the working image to [0, 1], NaN counting as 0; alpha is kept.
// Rows without alpha are clamped as one run of samples.
void ClampColorSamples(Image<float>& working)
{
    const PixelRect& bounds = working.Bounds();
    const bool wholeRow = working.pixelStep == working.channels;
    const int runLength = wholeRow ? bounds.Width() * working.channels : working.channels;
    const int runStep = wholeRow ? 0 : working.pixelStep;
    const int runs = wholeRow ? 1 : bounds.Width();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        float* run = working.Address(bounds.left, y);
        for (int i = 0; i < runs; ++i, run += runStep)
            ClampRun(run, runLength);
    }
}

// The eight progress shares of a Color Film task, one after the other from 0 to 1.
struct ColorFilmProgress
{
    ColorFilmProgress(ProgressUpdateSink* sink, const ParameterMap& map)
    {
        const double blur = ClampedBlurAmount(map) > 0.0f ? 1 : 0;
        const double sharpen = GetDoubleParameter(map, KeyCFsa) > 0 ? 1 : 0;
        const double dust = GetIntParameter(map, KeyDSst) != 0 || GetIntParameter(map, KeyDSss) != 0 ? 1 : 0;
        const double u = 1.0 / (5 + blur + sharpen + dust);
        const double widths[8] = {u, u, u, u, blur * u, sharpen * u, u, dust * u};
        double start = 0.0;
        for (int i = 0; i < 8; ++i) {
            const double end = i == 7 ? 1.0 : start + widths[i];
            ranges[i].Retarget(sink, start, end);
            start = end;
        }
    }

    ProgressRange ranges[8] = {{nullptr, 0, 0}, {nullptr, 0, 0}, {nullptr, 0, 0}, {nullptr, 0, 0},
                               {nullptr, 0, 0}, {nullptr, 0, 0}, {nullptr, 0, 0}, {nullptr, 0, 0}};
};

} // namespace

template <typename T>
void ColorFilmMainRenderStageTask<T>::Run()
{
    if (!this->destination)
        return;
    const RenderContext<T>& context = *this->context;
    const ParameterMap& map = *context.parameters;
    const Image<T>& source = *context.sourceTile;
    Image<T>& destination = *this->destination;

    context.abortTester->TestAbort();
    CopyImageRect(destination, source, source.Bounds());
    ColorFilmProgress progress(this->progressSink.get(), map);

    const int margin = ComputeFocusMargin(map, context.imageBounds);
    const PixelRect workingRect = FilmWorkingRect(destination.Bounds(), margin, context);

    const auto workingImage = PooledImageOver(context.workingBlocks, destination.Layout(), workingRect);
    Image<float>& working = *workingImage;
    ConvertTileToFloat(source, working);
    ApplyVignette(context, &progress.ranges[0], working);
    ApplyDyeStrips(context, &progress.ranges[1], working);
    ApplyToneCurves(context, &progress.ranges[2], working);
    ApplyColorAdjustments(context, &progress.ranges[3], working);
    ApplyFocus(context, &progress.ranges[4], &progress.ranges[5], working, true);
    ClampColorSamples(working);
    // Only the destination's part of the working image is written back.
    const PixelRect written = destination.Bounds().Intersected(workingRect);
    ApplyColorGrain(context, &progress.ranges[6], working, this->seedValue, written);

    // A step that stopped quietly on a cancel must not let its half-done piece be written back.
    context.abortTester->TestAbort();
    WriteBackWithIntensity(destination, working, written, destination.channels,
                           OutputIntensity(map, context.hostAppliesIntensity));
    ApplyDustAndScratches(context, &progress.ranges[7], destination);
    if (context.maskAtRenderScale)
        ApplySelectionMask(destination.Bounds(), source, *context.maskAtRenderScale, destination);
}

template class ColorFilmMainRenderStageTask<unsigned char>;
template class ColorFilmMainRenderStageTask<unsigned short>;
template class ColorFilmMainRenderStageTask<float>;
