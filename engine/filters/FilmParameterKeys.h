/*
 * Gives each parameter of the two film filters an int key computed at compile time by FourCharCode
 * from a four-letter tag, so keys work as constants and switch labels. The tag's prefix does not
 * tell which film uses a key: BWpu is shared, IRco is Black and White only, and CF tags appear
 * both in the Color Film group and in the shared one.
 */
#pragma once

#include "core/parameters/FourCharCode.h"

// Parameter keys of the two film filters.

// Color Film only.
inline constexpr int KeyCFwc = FourCharCode("CFwc");
inline constexpr int KeyCFco = FourCharCode("CFco");
inline constexpr int KeyCFfc = FourCharCode("CFfc");
inline constexpr int KeyCFfd = FourCharCode("CFfd");
inline constexpr int KeyCFwa = FourCharCode("CFwa");
inline constexpr int KeyCFpb = FourCharCode("CFpb");
inline constexpr int KeyCFsb = FourCharCode("CFsb");
inline constexpr int KeyCSbr = FourCharCode("CSbr");
inline constexpr int KeyCSbg = FourCharCode("CSbg");
inline constexpr int KeyCSbb = FourCharCode("CSbb");
inline constexpr int KeyCGgc = FourCharCode("CGgc");
inline constexpr int KeyCGcs = FourCharCode("CGcs");
// Eight triples follow, with tags ending 1, 2 and 3 for the letters s, d, r, y, g, c, b and m;
// together with the twelve keys above they make 36 Color-only keys.
inline constexpr int KeyCFs1 = FourCharCode("CFs1");
inline constexpr int KeyCFs2 = FourCharCode("CFs2");
inline constexpr int KeyCFs3 = FourCharCode("CFs3");
inline constexpr int KeyCFd1 = FourCharCode("CFd1");
inline constexpr int KeyCFd2 = FourCharCode("CFd2");
inline constexpr int KeyCFd3 = FourCharCode("CFd3");
inline constexpr int KeyCFr1 = FourCharCode("CFr1");
inline constexpr int KeyCFr2 = FourCharCode("CFr2");
inline constexpr int KeyCFr3 = FourCharCode("CFr3");
inline constexpr int KeyCFy1 = FourCharCode("CFy1");
inline constexpr int KeyCFy2 = FourCharCode("CFy2");
inline constexpr int KeyCFy3 = FourCharCode("CFy3");
inline constexpr int KeyCFg1 = FourCharCode("CFg1");
inline constexpr int KeyCFg2 = FourCharCode("CFg2");
inline constexpr int KeyCFg3 = FourCharCode("CFg3");
inline constexpr int KeyCFc1 = FourCharCode("CFc1");
inline constexpr int KeyCFc2 = FourCharCode("CFc2");
inline constexpr int KeyCFc3 = FourCharCode("CFc3");
inline constexpr int KeyCFb1 = FourCharCode("CFb1");
inline constexpr int KeyCFb2 = FourCharCode("CFb2");
inline constexpr int KeyCFb3 = FourCharCode("CFb3");
inline constexpr int KeyCFm1 = FourCharCode("CFm1");
inline constexpr int KeyCFm2 = FourCharCode("CFm2");
inline constexpr int KeyCFm3 = FourCharCode("CFm3");

// Black and White only.
inline constexpr int KeyIRco = FourCharCode("IRco");
// With IRco, this group holds 8 keys, including two triples, BW1 and BW2, with endings c, s and p.
inline constexpr int KeyBWcm = FourCharCode("BWcm");
inline constexpr int KeyBW1c = FourCharCode("BW1c");
inline constexpr int KeyBW1s = FourCharCode("BW1s");
inline constexpr int KeyBW1p = FourCharCode("BW1p");
inline constexpr int KeyBW2c = FourCharCode("BW2c");
inline constexpr int KeyBW2s = FourCharCode("BW2s");
inline constexpr int KeyBW2p = FourCharCode("BW2p");

// Both films.
inline constexpr int KeyBWpu = FourCharCode("BWpu");
// The shared group holds 34 keys, BWpu included: 36 + 34 = 70 for Color Film and 8 + 34 = 42 for
// Black and White, the counts the filter class comments give.
inline constexpr int KeyCFbo = FourCharCode("CFbo");
inline constexpr int KeyCFbr = FourCharCode("CFbr");
inline constexpr int KeyCFlb = FourCharCode("CFlb");
inline constexpr int KeyCFsa = FourCharCode("CFsa");
inline constexpr int KeyCFsr = FourCharCode("CFsr");
inline constexpr int KeyCFst = FourCharCode("CFst");
inline constexpr int KeyCFsl = FourCharCode("CFsl");
inline constexpr int KeyIRho = FourCharCode("IRho");
inline constexpr int KeyIRhg = FourCharCode("IRhg");
inline constexpr int KeyCGst = FourCharCode("CGst");
inline constexpr int KeyCGsh = FourCharCode("CGsh");
inline constexpr int KeyCGmi = FourCharCode("CGmi");
inline constexpr int KeyCGhi = FourCharCode("CGhi");
inline constexpr int KeyCGgo = FourCharCode("CGgo");
inline constexpr int KeyCGau = FourCharCode("CGau");
inline constexpr int KeyCGff = FourCharCode("CGff");
inline constexpr int KeyCGsr = FourCharCode("CGsr");
inline constexpr int KeyCGsa = FourCharCode("CGsa");
inline constexpr int KeyCErg = FourCharCode("CErg");
inline constexpr int KeyCEre = FourCharCode("CEre");
inline constexpr int KeyCEgr = FourCharCode("CEgr");
inline constexpr int KeyCEbl = FourCharCode("CEbl");
inline constexpr int KeyVXva = FourCharCode("VXva");
inline constexpr int KeyVXvs = FourCharCode("VXvs");
inline constexpr int KeyVXrn = FourCharCode("VXrn");
inline constexpr int KeyVXvf = FourCharCode("VXvf");
inline constexpr int KeyVXda = FourCharCode("VXda");
inline constexpr int KeyVXds = FourCharCode("VXds");
inline constexpr int KeyDSst = FourCharCode("DSst");
inline constexpr int KeyDSsi = FourCharCode("DSsi");
inline constexpr int KeyDSss = FourCharCode("DSss");
inline constexpr int KeyDSsl = FourCharCode("DSsl");
// Every tag in this file is distinct, so a new key needs a tag not yet used in any group.
inline constexpr int KeyRndS = FourCharCode("RndS");

// Values of the film format CGff and of the colour system CGcs.
inline constexpr int ValuefiF1 = FourCharCode("fiF1");
// Although CGad and CGsu begin with CG like many keys, no key above uses any of these five tags.
inline constexpr int ValuefiF2 = FourCharCode("fiF2");
inline constexpr int ValuefiF3 = FourCharCode("fiF3");
inline constexpr int ValueCGad = FourCharCode("CGad");
inline constexpr int ValueCGsu = FourCharCode("CGsu");
