#pragma once

#include "core/render/RenderPipeline.h"

class BlackAndWhite;

// The Black and White render pipeline of one sample type: one main stage, square tiles of 1500
// to 3500 pixels by the speed preference, and the seed value of the grain.
template <typename T>
class BlackAndWhiteRenderPipeline : public RenderPipeline<T>
{
public:
    explicit BlackAndWhiteRenderPipeline(const BlackAndWhite* owner);

    std::vector<PixelRect> GetTiles(const PixelRect& rect, int favorSpeedFactor) const override;

    // Fixed at construction, 0..999.
    int SeedValue() const { return seedValue; }
    void SetSeedValueForTesting(int value) { seedValue = value; }
    // Tests only: a fixed tile edge in place of the preference's; 0 restores the preference.
    void SetTileEdgeForTesting(int edge) { tileEdgeForTesting = edge; }

private:
    const BlackAndWhite* owner;
    int seedValue;
    int tileEdgeForTesting = 0;
};
