#pragma once

#include "core/support/PixelRect.h"

#include <memory>

class AbortTester;
class ParameterMap;
template <typename T>
class Image;
template <typename T>
class ImageBlockPool;
template <typename T>
class SingleChannelImage;

// What a driver hands the stages and tasks of one tile: everything they read of the render, so
// that they never reach the host or the settings store themselves. Tasks take every rectangle and
// the scale from here: the preview fills the render-scale fields in preview pixels and its zoom as
// scale. The host's answers are asked once per render. The context owns its two tile images;
// mask, parameters, abort tester and the pool of the tasks' float images belong to the driver.
template <typename T>
struct RenderContext
{
    PixelRect selectionBounds;              // image pixels
    PixelRect filterBounds;                 // image pixels
    PixelRect selectionBoundsAtRenderScale; // rendered pixels
    PixelRect filterBoundsAtRenderScale;    // rendered pixels
    std::shared_ptr<Image<T>> sourceTile;   // the stage's required source area, or empty
    std::shared_ptr<Image<T>> destinationTile;
    SingleChannelImage<T>* maskAtRenderScale = nullptr;
    SingleChannelImage<T>* maskAtImageScale = nullptr;
    const ParameterMap* parameters = nullptr;
    const AbortTester* abortTester = nullptr;
    double scale = 1.0; // image pixels per rendered pixel
    bool hostFlag = false;
    bool preview = false;
    int tileIndex = 0;
    int tileCount = 0;
    PixelRect imageBounds;             // the host's whole image, image pixels
    int imageIndex = 0;                // the host's image index, which varies the grain per image
    bool hostAppliesIntensity = false; // the host blends the result by the intensity itself
    // The blocks of the tasks' float working images, which the driver keeps while it renders;
    // null: each image takes fresh memory.
    ImageBlockPool<float>* workingBlocks = nullptr;
};
