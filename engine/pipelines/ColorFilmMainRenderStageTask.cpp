#include "engine/pipelines/ColorFilmMainRenderStageTask.h"

#include "core/image/ImageBlockPool.h"
#include "core/image/ImageRectOperations.h"
#include "core/image/SingleChannelImage.h"
#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "core/render/ProgressRange.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/pipelines/FilmRenderTiles.h"
#include "engine/steps/ColorAdjustments.h"
#include "engine/steps/ColorClamp.h"
#include "engine/steps/ColorGrain.h"
#include "engine/steps/DustAndScratches.h"
#include "engine/steps/DyeStrips.h"
#include "engine/steps/FilmTileTransfer.h"
#include "engine/steps/Focus.h"
#include "engine/steps/FocusMargin.h"
#include "engine/steps/ToneCurves.h"
#include "engine/steps/Vignette.h"

namespace {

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
    // The steps before the focus, run over parts of the working image. Each must set a pixel from
    // that pixel alone (its samples in the source and its place), never from a neighbour or from
    // the pixels done before it: the tasks of a tile share these values where their working images
    // overlap (PieceMargins), and a step that read further would make the result depend on how
    // the tile is cut into tasks. A step that needs neighbours goes after the focus.
    this->FillWorkingImage(working, [&](Image<float>& part, bool report) {
        ConvertTileToFloat(source, part);
        ApplyVignette(context, report ? &progress.ranges[0] : nullptr, part);
        ApplyDyeStrips(context, report ? &progress.ranges[1] : nullptr, part);
        ApplyToneCurves(context, report ? &progress.ranges[2] : nullptr, part);
        ApplyColorAdjustments(context, report ? &progress.ranges[3] : nullptr, part);
    });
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
