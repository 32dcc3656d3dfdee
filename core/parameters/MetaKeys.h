#pragma once

#include "core/parameters/FourCharCode.h"

// Keys under which a setting's meta data travel in a ParameterMap.
inline constexpr int KeySEna = FourCharCode("SEna"); // name in the current language (string)
inline constexpr int KeySEca = FourCharCode("SEca"); // category in the current language (string)
inline constexpr int KeySEde = FourCharCode("SEde"); // description in the current language (string)
inline constexpr int KeySEls = FourCharCode("SEls"); // names by locale name (map)
inline constexpr int KeySElc = FourCharCode("SElc"); // categories by locale name (map)
inline constexpr int KeySEld = FourCharCode("SEld"); // descriptions by locale name (map)
inline constexpr int KeySEus = FourCharCode("SEus"); // true for a user setting (bool)
inline constexpr int KeySEmo = FourCharCode("SEmo"); // changed since loaded or saved (bool)
