/*
 * Computes the film tile edge and the clock-based seed value.
 */
#include "engine/pipelines/FilmRenderTiles.h"

#include "core/support/SafeConversions.h"

#include <QTime>

#include <algorithm>

int FilmTileEdge(int baseEdge, int favorSpeedFactor)
{
    double x = favorSpeedFactor * 0.01;
    // Factors below 0 give the base edge; factors above 100 give the base plus 2000.
    x = x < 0.0 ? 0.0 : std::min(1.0, x);
    return baseEdge + TruncateToInt(x * 2000.0);
}

int FilmPipelineSeedValue()
{
    const QTime now = QTime::currentTime();
    return now.isValid() ? now.msec() : 0;
}
