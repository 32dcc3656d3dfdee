#pragma once

#include "core/parameters/FourCharCode.h"

// Parameter keys of the four tone-curve channels, each a curve text (string) of its channel:
// the master curve (0), then red (1), green (2) and blue (3).
inline constexpr int KeyCErg = FourCharCode("CErg");
inline constexpr int KeyCEre = FourCharCode("CEre");
inline constexpr int KeyCEgr = FourCharCode("CEgr");
inline constexpr int KeyCEbl = FourCharCode("CEbl");

// The curve key of a channel 0 to 3, in channel order.
inline constexpr int ToneCurveKeys[4] = {KeyCErg, KeyCEre, KeyCEgr, KeyCEbl};
