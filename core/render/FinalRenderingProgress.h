#pragma once

#include "core/support/ProgressUpdateSink.h"

// The progress of a whole final render in thousandths. Update takes the progress within the
// current tile; the highest value reached is kept, so the reported progress never decreases.
class FinalRenderingProgress : public ProgressUpdateSink
{
public:
    explicit FinalRenderingProgress(int tileCount)
        : tileCount(tileCount)
    {
    }

    void Update(double progress) override;

    void SetTileIndex(int index) { tileIndex = index; }
    int Maximum() const { return maximum; }
    int Scale() const { return scale; }
    // Maximum / scale, in 0 .. 1.
    double Fraction() const { return static_cast<double>(maximum) / scale; }

private:
    int maximum = 0;
    int tileIndex = 0;
    int tileCount;
    int scale = 1000;
};
