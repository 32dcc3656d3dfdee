#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"
#include "curves/CurveSet.h"

class ParameterMap;
class ProgressUpdateSink;

// The tone curve of the four curve parameters. A channel whose text is missing, malformed or
// holds no points is the identity curve (with whatever tone values it declares); a channel of one
// point is the constant curve of that point's y.
CurveSet BuildToneCurveSet(const ParameterMap& map);

// Color Film: each colour sample through its own channel curve, then all three through the RGB
// curve, whose contrast is raised by a third of the push processing. Returns at once without
// progress when the curves are neutral and there is no push.
template <typename T>
void ApplyToneCurves(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working);

// Black and White: the grey sample through the RGB curve with the pushed contrast.
template <typename T>
void ApplyPushAndCurves(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working);
