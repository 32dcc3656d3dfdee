#pragma once

#include <memory>

class ParameterMap;
class RenderableFilter;

// The filter run as the final render sees it: the filter, held for the whole render, and the
// parameters in force when the render starts.
class FinalRenderRun
{
public:
    virtual ~FinalRenderRun() = default;
    virtual std::shared_ptr<RenderableFilter> GetRenderableFilter() = 0;
    virtual ParameterMap GetCurrentParameters() const = 0;
};
