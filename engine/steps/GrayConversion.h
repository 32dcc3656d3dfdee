#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"

#include <QString>

class ProgressUpdateSink;

// The channel mixer: red, green and blue percentages and the equalize flag of the dialog's
// control. Starts at the neutral mix.
struct ChannelMixerValues
{
    double red = 33.33;
    double green = 33.33;
    double blue = 33.33;
    bool equalize = true;
};

// Reads "red green blue equalize", the parts separated by single blanks. A text that does not
// split into exactly four parts leaves values untouched; a part that is not a number reads as 0.
void ParseChannelMixer(ChannelMixerValues& values, const QString& text);

// Fills the grey working image from the context's source tile: the colour channels mixed by the
// channel mixer and modulated by colour contrast (saturated blues darkened, yellows and greens
// brightened, or the reverse), clamped to [0, 1]. A grey destination takes its grey sample
// unchanged. The alpha sample, when the working image has one, is the source's.
template <typename T>
void ConvertToGray(const RenderContext<T>& context, ProgressUpdateSink* progress, const PixelLayout& destinationLayout,
                   Image<float>& working);
