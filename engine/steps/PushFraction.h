#pragma once

class ParameterMap;

// A third of the push processing (BWpu), divided in double and rounded to float: what the push adds
// to the tone curve's contrast, the blur, the grain's size, tone amounts and roughness scale from.
float PushFraction(const ParameterMap& map);
