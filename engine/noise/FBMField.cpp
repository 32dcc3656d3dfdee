/*
 * Sums NoiseAt over the octaves, weighting each by its amplitude and shifting it by its offset,
 * then clamps the result. Each octave doubles both the coordinates and the periods.
 */
#include "engine/noise/FBMField.h"

void FBMField::SetOctaves(float ratio)
{
    octaves.Set(ratio);
}

float FBMField::Sample(PixelPoint point) const
{
    return FBMField::Sample(ToFloat(point));
}

float FBMField::Sample(NoisePoint point) const
{
    float x = point.x * frequencyX;
    float y = point.y * frequencyY;
    // The periods double alongside the coordinates, so a period of 8 passes 8, 16 and 32 to
    // successive octaves.
    int periods[2] = {period[0], period[1]};
    float sum = 0.0f;
    for (int k = 0; k < octaves.count; ++k) {
        sum = sum + NoiseAt({x + octaves.offsetX[k], y + octaves.offsetY[k]}, periods) * octaves.amplitude[k];
        x = 2.0f * x;
        y = 2.0f * y;
        periods[0] = 2 * periods[0];
        periods[1] = 2 * periods[1];
    }
    return Clamp(sum);
}

void FBMField::Sample4(const int xs[4], const int ys[4], float out[4]) const
{
    // The qualified call skips virtual dispatch, so an override of Sample in a subclass does not
    // change what Sample4 returns.
    for (int i = 0; i < 4; ++i)
        out[i] = FBMField::Sample(PixelPoint {xs[i], ys[i]});
}

void FBMField::Sample4(const float xs[4], const float ys[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = FBMField::Sample(NoisePoint {xs[i], ys[i]});
}
