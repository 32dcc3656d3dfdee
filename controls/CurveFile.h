#pragma once

#include <QByteArray>

struct CurveSetData;

// Curve files (".f1c"): an XML document with the root "tone_curve" and one "channel" element per
// channel 0 to 3 holding the channel's text form, its index in the attribute "index".

// The document of the four channels, seven lines joined by CR LF, without a line break at the end.
QByteArray CurveFileBytes(const CurveSetData& curves);

// Reads the channels of a document into curves. True when the document is well-formed and holds
// exactly five recognised elements: one root ("tone_curve" or "characteristic_curve") and four
// channel elements whose index is "0", "1", "2" or "3". A channel whose text does not parse keeps
// what curves held.
bool ReadCurveFile(const QByteArray& bytes, CurveSetData& curves);
