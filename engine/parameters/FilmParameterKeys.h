#pragma once

#include "core/parameters/FourCharCode.h"
#include "curves/ToneCurveKeys.h"

// Parameter keys of the two film filters, with their meaning and value type, and the list values
// of the film format and the colour system. The tone-curve keys KeyCErg, KeyCEre, KeyCEgr and
// KeyCEbl come from the curve model.

// Color Film only.
inline constexpr int KeyCFwc = FourCharCode("CFwc"); // warming colour, a colour text (string)
inline constexpr int KeyCFco = FourCharCode("CFco"); // cooling colour, a colour text (string)
inline constexpr int KeyCFfc = FourCharCode("CFfc"); // filter colour, a colour text (string)
inline constexpr int KeyCFfd = FourCharCode("CFfd"); // filter density (int)
inline constexpr int KeyCFwa = FourCharCode("CFwa"); // cooling/warming (int)
inline constexpr int KeyCFpb = FourCharCode("CFpb"); // preserve brightness (bool)
inline constexpr int KeyCFsb = FourCharCode("CFsb"); // master saturation (int)
inline constexpr int KeyCSbr = FourCharCode("CSbr"); // red saturation (int)
inline constexpr int KeyCSbg = FourCharCode("CSbg"); // green saturation (int)
inline constexpr int KeyCSbb = FourCharCode("CSbb"); // blue saturation (int)
inline constexpr int KeyCGgc = FourCharCode("CGgc"); // grain colour variation (int)
inline constexpr int KeyCGcs = FourCharCode("CGcs"); // colour system of the dye strips, ValueCGad or ValueCGsu (int)
inline constexpr int KeyCFs1 = FourCharCode("CFs1"); // enable dye strip 1 (bool)
inline constexpr int KeyCFs2 = FourCharCode("CFs2"); // enable dye strip 2 (bool)
inline constexpr int KeyCFs3 = FourCharCode("CFs3"); // enable dye strip 3 (bool)
inline constexpr int KeyCFd1 = FourCharCode("CFd1"); // dye colour 1, a colour text (string)
inline constexpr int KeyCFd2 = FourCharCode("CFd2"); // dye colour 2, a colour text (string)
inline constexpr int KeyCFd3 = FourCharCode("CFd3"); // dye colour 3, a colour text (string)
inline constexpr int KeyCFr1 = FourCharCode("CFr1"); // red filter of strip 1 (int)
inline constexpr int KeyCFr2 = FourCharCode("CFr2"); // red filter of strip 2 (int)
inline constexpr int KeyCFr3 = FourCharCode("CFr3"); // red filter of strip 3 (int)
inline constexpr int KeyCFy1 = FourCharCode("CFy1"); // yellow filter of strip 1 (int)
inline constexpr int KeyCFy2 = FourCharCode("CFy2"); // yellow filter of strip 2 (int)
inline constexpr int KeyCFy3 = FourCharCode("CFy3"); // yellow filter of strip 3 (int)
inline constexpr int KeyCFg1 = FourCharCode("CFg1"); // green filter of strip 1 (int)
inline constexpr int KeyCFg2 = FourCharCode("CFg2"); // green filter of strip 2 (int)
inline constexpr int KeyCFg3 = FourCharCode("CFg3"); // green filter of strip 3 (int)
inline constexpr int KeyCFc1 = FourCharCode("CFc1"); // cyan filter of strip 1 (int)
inline constexpr int KeyCFc2 = FourCharCode("CFc2"); // cyan filter of strip 2 (int)
inline constexpr int KeyCFc3 = FourCharCode("CFc3"); // cyan filter of strip 3 (int)
inline constexpr int KeyCFb1 = FourCharCode("CFb1"); // blue filter of strip 1 (int)
inline constexpr int KeyCFb2 = FourCharCode("CFb2"); // blue filter of strip 2 (int)
inline constexpr int KeyCFb3 = FourCharCode("CFb3"); // blue filter of strip 3 (int)
inline constexpr int KeyCFm1 = FourCharCode("CFm1"); // magenta filter of strip 1 (int)
inline constexpr int KeyCFm2 = FourCharCode("CFm2"); // magenta filter of strip 2 (int)
inline constexpr int KeyCFm3 = FourCharCode("CFm3"); // magenta filter of strip 3 (int)

// Black and White only.
inline constexpr int KeyIRco = FourCharCode("IRco"); // colour contrast of the grey conversion (int)
inline constexpr int KeyBWcm = FourCharCode("BWcm"); // channel mixer: red, green and blue weights and a switch (string)
inline constexpr int KeyBW1c = FourCharCode("BW1c"); // ink 1 colour, a colour text (string)
inline constexpr int KeyBW1s = FourCharCode("BW1s"); // ink 1 strength (int)
inline constexpr int KeyBW1p = FourCharCode("BW1p"); // ink 1 position (int)
inline constexpr int KeyBW2c = FourCharCode("BW2c"); // ink 2 colour, a colour text (string)
inline constexpr int KeyBW2s = FourCharCode("BW2s"); // ink 2 strength (int)
inline constexpr int KeyBW2p = FourCharCode("BW2p"); // ink 2 position (int)

// Both films.
inline constexpr int KeyBWpu = FourCharCode("BWpu"); // push processing (double)
inline constexpr int KeyCFbo = FourCharCode("CFbo"); // blur opacity (int)
inline constexpr int KeyCFbr = FourCharCode("CFbr"); // blur radius (double)
inline constexpr int KeyCFlb = FourCharCode("CFlb"); // blur lens (int)
inline constexpr int KeyCFsa = FourCharCode("CFsa"); // sharpen amount (double)
inline constexpr int KeyCFsr = FourCharCode("CFsr"); // sharpen radius (double)
inline constexpr int KeyCFst = FourCharCode("CFst"); // sharpen threshold (double)
inline constexpr int KeyCFsl = FourCharCode("CFsl"); // sharpen brightness only (bool)
inline constexpr int KeyIRho = FourCharCode("IRho"); // halation opacity (int)
inline constexpr int KeyIRhg = FourCharCode("IRhg"); // halation spread (double)
inline constexpr int KeyCGst = FourCharCode("CGst"); // grain strength (double)
inline constexpr int KeyCGsh = FourCharCode("CGsh"); // grain in the shadows (double)
inline constexpr int KeyCGmi = FourCharCode("CGmi"); // grain in the midtones (double)
inline constexpr int KeyCGhi = FourCharCode("CGhi"); // grain in the highlights (double)
inline constexpr int KeyCGgo = FourCharCode("CGgo"); // grain roughness (int)
inline constexpr int KeyCGau = FourCharCode("CGau"); // automatic grain size (bool)
inline constexpr int KeyCGff = FourCharCode("CGff"); // film format, ValuefiF1, ValuefiF2 or ValuefiF3 (int)
inline constexpr int KeyCGsr = FourCharCode("CGsr"); // relative grain size, with automatic size (double)
inline constexpr int KeyCGsa = FourCharCode("CGsa"); // absolute grain size in pixels (double)
inline constexpr int KeyVXva = FourCharCode("VXva"); // vignette amount (int)
inline constexpr int KeyVXvs = FourCharCode("VXvs"); // vignette size (int)
inline constexpr int KeyVXrn = FourCharCode("VXrn"); // vignette squareness (int)
inline constexpr int KeyVXvf = FourCharCode("VXvf"); // vignette feather (int)
inline constexpr int KeyVXda = FourCharCode("VXda"); // vignette distortion amount (int)
inline constexpr int KeyVXds = FourCharCode("VXds"); // vignette distortion size (int)
inline constexpr int KeyDSst = FourCharCode("DSst"); // dust amount (int)
inline constexpr int KeyDSsi = FourCharCode("DSsi"); // dust size (int)
inline constexpr int KeyDSss = FourCharCode("DSss"); // scratch amount (int)
inline constexpr int KeyDSsl = FourCharCode("DSsl"); // scratch length (int)
inline constexpr int KeyRndS = FourCharCode("RndS"); // random seed of the vignette and the dust and scratches (int)

// Values of the film format KeyCGff and of the colour system KeyCGcs.
inline constexpr int ValuefiF1 = FourCharCode("fiF1"); // 135 film, 24x36 mm
inline constexpr int ValuefiF2 = FourCharCode("fiF2"); // 120 film, 56 mm tall
inline constexpr int ValuefiF3 = FourCharCode("fiF3"); // 4x5 inch film
inline constexpr int ValueCGad = FourCharCode("CGad"); // additive colour system
inline constexpr int ValueCGsu = FourCharCode("CGsu"); // subtractive colour system
