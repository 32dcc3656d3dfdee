#include "engine/pipelines/BlackAndWhiteMainRenderStageTask.h"

#include "core/image/ImageBlockPool.h"
#include "core/image/ImageRectOperations.h"
#include "core/image/SingleChannelImage.h"
#include "core/render/ProgressRange.h"
#include "core/support/QMColor.h"
#include "engine/pipelines/FilmRenderTiles.h"
#include "engine/steps/DustAndScratches.h"
#include "engine/steps/Focus.h"
#include "engine/steps/FocusMargin.h"
#include "engine/steps/GrayConversion.h"
#include "engine/steps/MonochromeGrain.h"
#include "engine/steps/SampleScale.h"
#include "engine/steps/ToneCurves.h"
#include "engine/steps/Toning.h"
#include "engine/steps/Vignette.h"

namespace {

// Grey samples of an image with alpha are clamped to [0, 1] before the grain.
void ClampGreyWithAlpha(Image<float>& working)
{
    if (!working.hasAlpha)
        return;
    const PixelRect& b = working.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        float* grey = working.Address(b.left, y);
        for (int x = b.left; x < b.right; ++x, grey += working.pixelStep)
            *grey = ClampUnit(*grey);
    }
}

} // namespace

template <typename T>
void BlackAndWhiteMainRenderStageTask<T>::Run()
{
    if (!this->destination)
        return;
    Image<T>& destination = *this->destination;
    const RenderContext<T>& context = *this->context;
    const ParameterMap& map = *context.parameters;
    CopyImageRect(destination, *context.sourceTile, context.sourceTile->Bounds());

    ProgressUpdateSink* sink = this->progressSink.get();
    ProgressRange toGray(sink, 0.0, 0.075);
    ProgressRange vignette(sink, 0.075, 0.15);
    ProgressRange curves(sink, 0.2, 0.3);
    ProgressRange blur(sink, 0.35, 0.4);
    ProgressRange sharpen(sink, 0.4, 0.6);
    ProgressRange grain(sink, 0.6, 0.8);
    ProgressRange toning(sink, 0.8, 0.9);
    ProgressRange dust(sink, 0.9, 1.0);

    const int margin = ComputeFocusMargin(map, context.imageBounds);
    const PixelRect rect = FilmWorkingRect(destination.Bounds(), margin, context);
    const auto workingImage =
        PooledImageOver(context.workingBlocks, PixelLayout::Make(QMColor::Gray, 1, destination.hasAlpha, 1, 1), rect);
    Image<float>& working = *workingImage;

    // The steps before the focus, run over parts of the working image. Each must set a pixel from
    // that pixel alone (its samples in the source and its place), never from a neighbour or from
    // the pixels done before it: the tasks of a tile share these values where their working images
    // overlap (PieceMargins), and a step that read further would make the result depend on how
    // the tile is cut into tasks. A step that needs neighbours goes after the focus.
    this->FillWorkingImage(working, [&](Image<float>& part, bool report) {
        ConvertToGray(context, report ? &toGray : nullptr, destination.Layout(), part);
        // Grey values are seldom the values of tile samples.
        ApplyVignette(context, report ? &vignette : nullptr, part, false);
        ApplyPushAndCurves(context, report ? &curves : nullptr, part);
    });
    ApplyFocus(context, &blur, &sharpen, working, false);
    ClampGreyWithAlpha(working);
    // Toning reads only the destination's part of the working image.
    ApplyMonochromeGrain(context, &grain, working, this->seedValue, destination.Bounds().Intersected(rect));
    ApplyToning(context, &toning, working, destination);
    ApplyDustAndScratches(context, &dust, destination);
    if (context.maskAtRenderScale)
        ApplySelectionMask(destination.Bounds(), *context.sourceTile, *context.maskAtRenderScale, destination);
}

template class BlackAndWhiteMainRenderStageTask<unsigned char>;
template class BlackAndWhiteMainRenderStageTask<unsigned short>;
template class BlackAndWhiteMainRenderStageTask<float>;
