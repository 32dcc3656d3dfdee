/*
 * Divides the push parameter by 3 in double precision, then rounds the result to float once.
 */
#include "engine/steps/PushFraction.h"

#include "core/parameters/ParameterGetters.h"
#include "engine/parameters/FilmParameterKeys.h"

float PushFraction(const ParameterMap& map)
{
    return static_cast<float>(GetDoubleParameter(map, KeyBWpu) / 3.0);
}
