#pragma once

#include "core/render/RenderPipeline.h"

class ColorFilm;

// The Color Film pipeline of one sample type: one main stage, square tiles sized by the user's
// speed preference, and the seed value from which the grain step derives its seeds.
template <typename T>
class ColorFilmRenderPipeline : public RenderPipeline<T>
{
public:
    explicit ColorFilmRenderPipeline(ColorFilm* filter);

    std::vector<PixelRect> GetTiles(const PixelRect& area, int favorSpeedFactor) const override;

    // 0..999, the milliseconds of the clock when the pipeline was made.
    int SeedValue() const { return seedValue; }
    void SetSeedValueForTesting(int value) { seedValue = value; }
    // Tests only: a fixed tile edge in place of the preference's; 0 restores the preference.
    void SetTileEdgeForTesting(int edge) { tileEdgeForTesting = edge; }

private:
    ColorFilm* filter;
    int seedValue;
    int tileEdgeForTesting = 0;
};
