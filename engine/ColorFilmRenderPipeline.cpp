/*
 * Builds the Color Film pipeline with one main stage, a seed taken from the clock, and square
 * tiles whose edge follows the speed preference.
 */
#include "engine/ColorFilmRenderPipeline.h"

#include "core/PreferenceKeys.h"
#include "engine/ColorFilmMainRenderStage.h"

#include <QTime>

#include <algorithm>
#include <memory>

int FilmTileEdge(int smallestEdge)
{
    // The preference is a percentage clamped to 0..1. At 50 the edge is smallestEdge + 1000, so
    // GetTiles uses 2000-pixel tiles.
    double x = ReadFavorSpeedFactor() * 0.01;
    x = x < 0 ? 0 : std::min(1.0, x);
    return smallestEdge + static_cast<int>(x * 2000);
}

int ClockSeedValue()
{
    const QTime now = QTime::currentTime();
    // The seed is the millisecond part of the current time, from 0 to 999.
    return now.isValid() ? now.msec() : 0;
}

template <typename T>
ColorFilmRenderPipeline<T>::ColorFilmRenderPipeline(ColorFilm* filter) : filter(filter), seedValue(ClockSeedValue())
{
    this->stages.push_back(std::make_shared<ColorFilmMainRenderStage<T>>(this));
}

template <typename T>
std::vector<PixelRect> ColorFilmRenderPipeline<T>::GetTiles(const PixelRect& area) const
{
    return SplitIntoSquareTiles(area, FilmTileEdge(1000));
}

template class ColorFilmRenderPipeline<unsigned char>;
template class ColorFilmRenderPipeline<unsigned short>;
template class ColorFilmRenderPipeline<float>;
