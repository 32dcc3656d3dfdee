#pragma once

#include "core/render/RenderPipeline.h"
#include "core/support/PixelRect.h"

class ParameterMap;

// What the final render needs of a filter: its 8-bit and 16-bit pipelines, the source area a
// render must read, and a place for the parameters of the last completed final render.
class RenderableFilter
{
public:
    virtual ~RenderableFilter() = default;
    virtual RenderPipeline<unsigned char>& GetPipeline8Bit() = 0;
    virtual RenderPipeline<unsigned short>& GetPipeline16Bit() = 0;
    virtual void GetSourceRect(const PixelRect& filterArea, const ParameterMap& parameters, PixelRect* sourceArea) = 0;
    virtual void StoreLastRenderParameters(const ParameterMap& parameters) = 0;
};
