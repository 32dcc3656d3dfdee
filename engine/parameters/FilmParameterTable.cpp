/*
 * Builds the parameter tables of the colour film filter and the black and white filter: each is
 * that filter's own rows followed by the rows both films share. A row gives the key, its QMetaType
 * value type, the display name, the default and, for most numeric rows, a pair of bounds. Colour
 * defaults are made into colour text by converting from HSV, and the four tone-curve defaults are
 * the text of an identity curve. Each table is built once, on the first call of its accessor, and
 * returned by reference.
 */
#include "engine/parameters/FilmParameterTable.h"

#include "core/host/ColorModels.h"
#include "core/support/QMColor.h"
#include "core/support/SafeConversions.h"
#include "curves/CurveSet.h"
#include "engine/parameters/FilmParameterKeys.h"

#include <QMetaType>

#include <algorithm>

namespace {

// Short names for the QMetaType ids used as each row's value type.
constexpr int Bool = QMetaType::Bool;
constexpr int Int = QMetaType::Int;
constexpr int Double = QMetaType::Double;
constexpr int String = QMetaType::QString;

// The RGB colour text of a hue-saturation-value triple: each component clamped to [0, 1],
// times 255 and truncated.
QString ColorTextFromHsv(float h, float s, float v)
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    HsvToRgb(h, s, v, r, g, b);
    // A component of 0.999 gives 254.745, kept as 254; values above 1 stop at 255 and negatives at
    // 0.
    const auto component = [](float c) { return TruncateToInt(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
    return QMColor(component(r), component(g), component(b)).ToText();
}

// The text of one channel of the identity curve: points (0, 0) and (1, 1), tone values 0.
QString IdentityCurveText(int channel)
{
    CurveSet curves;
    // All channels get both points, though only the requested channel's text is returned, so each
    // call builds a whole set; SharedRows calls this once per curve key.
    for (int c = 0; c < CurveSet::ChannelCount; ++c) {
        curves.SetPoint(c, 0.0f, 0.0f);
        curves.SetPoint(c, 1.0f, 1.0f);
    }
    CurveSetData data;
    curves.GetData(data);
    return data.ChannelToText(channel);
}

// The same rows for both films; each builder calls this once, and each builder runs once through
// its static table.
QList<FilterParameter> SharedRows()
{
    // Rows without a pair, such as the booleans and Film Format, carry no bounds; Film Format
    // defaults to ValuefiF1.
    return {
        {KeyBWpu, Double, "Push Processing", 0.0, {0, 3}},
        {KeyCFbo, Int, "Blur Opacity", 0, {0, 100}},
        {KeyCFbr, Double, "Blur Radius", 5.0, {1, 100}},
        {KeyCFlb, Int, "Blur Lens", 0, {0, 100}},
        {KeyCFsa, Double, "Sharpen Amount", 0.0, {0, 100}},
        {KeyCFsr, Double, "Sharpen Radius", 25.0, {1, 100}},
        {KeyCFst, Double, "Sharpen Threshold", 0.0, {0, 100}},
        {KeyCFsl, Bool, "Sharpen Brightness Only", true},
        {KeyIRho, Int, "Halation Opacity", 0, {0, 100}},
        {KeyIRhg, Double, "Halation Spread", 20.0, {1, 100}},
        {KeyCGst, Double, "Grain Strength", 0.0, {0, 200}},
        {KeyCGsh, Double, "Shadow", 25.0, {0, 100}},
        {KeyCGmi, Double, "Midtone", 35.0, {0, 100}},
        {KeyCGhi, Double, "Highlight", 10.0, {0, 100}},
        {KeyCGgo, Int, "Roughness", 50, {0, 100}},
        {KeyCGau, Bool, "Automatic Grain Size", true},
        {KeyCGff, Int, "Film Format", ValuefiF1},
        {KeyCGsr, Double, "Relative Grain Size", 1.0, {0.2, 5}},
        {KeyCGsa, Double, "Absolute Grain Size", 1.5, {1, 15}},
        {KeyCErg, String, "RGB", IdentityCurveText(0)},
        {KeyCEre, String, "Red", IdentityCurveText(1)},
        {KeyCEgr, String, "Green", IdentityCurveText(2)},
        {KeyCEbl, String, "Blue", IdentityCurveText(3)},
        {KeyVXva, Int, "Vignette Amount", 0, {-100, 100}},
        {KeyVXvs, Int, "Vignette Size", -5, {-100, 100}},
        {KeyVXrn, Int, "Vignette Squareness", 35, {-100, 100}},
        {KeyVXvf, Int, "Vignette Feather", 20, {0, 100}},
        {KeyVXda, Int, "Vignette Distortion Amount", 0, {0, 100}},
        {KeyVXds, Int, "Vignette Distortion Size", 8, {1, 100}},
        {KeyDSst, Int, "Dust Amount", 0, {0, 100}},
        {KeyDSsi, Int, "Dust Size", 33, {1, 100}},
        {KeyDSss, Int, "Scratch Amount", 0, {0, 100}},
        {KeyDSsl, Int, "Scratch Length", 59, {0, 100}},
        {KeyRndS, Int, "Random Seed", 0, {1, 9999}},
    };
}

QList<FilterParameter> BuildColorFilmTable()
{
    // Warming and cooling colours come from hues 0.097 and 0.531 at saturation 0.25 and full
    // value; the other colours are fixed colour texts. Color System defaults to ValueCGad, the
    // additive system.
    QList<FilterParameter> table = {
        {KeyCFwc, String, "Warming Color", ColorTextFromHsv(0.097f, 0.25f, 1.0f)},
        {KeyCFco, String, "Cooling Color", ColorTextFromHsv(0.531f, 0.25f, 1.0f)},
        {KeyCFfc, String, "Filter Color", QStringLiteral("RGB: 255 230 160 ")},
        {KeyCFfd, Int, "Filter Density", 0, {0, 100}},
        {KeyCFwa, Int, "Cooling/Warming", 0, {-100, 100}},
        {KeyCFpb, Bool, "Preserve Brightness", true},
        {KeyCFsb, Int, "Master Saturation", 0, {-100, 100}},
        {KeyCSbr, Int, "Red Saturation", 0, {-100, 100}},
        {KeyCSbg, Int, "Green Saturation", 0, {-100, 100}},
        {KeyCSbb, Int, "Blue Saturation", 0, {-100, 100}},
        {KeyCGgc, Int, "Color Variation", 20, {0, 100}},
        {KeyCGcs, Int, "Color System", ValueCGad},
        {KeyCFs1, Bool, "Enable Strip 1", false},
        {KeyCFs2, Bool, "Enable Strip 2", false},
        {KeyCFs3, Bool, "Enable Strip 3", false},
        {KeyCFd1, String, "Dye Color 1", QStringLiteral("RGB: 255 0 0 ")},
        {KeyCFd2, String, "Dye Color 2", QStringLiteral("RGB: 0 255 0 ")},
        {KeyCFd3, String, "Dye Color 3", QStringLiteral("RGB: 0 0 255 ")},
        {KeyCFr1, Int, "Red Filter 1", 100, {-200, 200}},
        {KeyCFr2, Int, "Red Filter 2", 0, {-200, 200}},
        {KeyCFr3, Int, "Red Filter 3", 0, {-200, 200}},
        {KeyCFy1, Int, "Yellow Filter 1", 100, {-200, 200}},
        {KeyCFy2, Int, "Yellow Filter 2", 100, {-200, 200}},
        {KeyCFy3, Int, "Yellow Filter 3", 0, {-200, 200}},
        {KeyCFg1, Int, "Green Filter 1", 0, {-200, 200}},
        {KeyCFg2, Int, "Green Filter 2", 100, {-200, 200}},
        {KeyCFg3, Int, "Green Filter 3", 0, {-200, 200}},
        {KeyCFc1, Int, "Cyan Filter 1", 0, {-200, 200}},
        {KeyCFc2, Int, "Cyan Filter 2", 100, {-200, 200}},
        {KeyCFc3, Int, "Cyan Filter 3", 100, {-200, 200}},
        {KeyCFb1, Int, "Blue Filter 1", 0, {-200, 200}},
        {KeyCFb2, Int, "Blue Filter 2", 0, {-200, 200}},
        {KeyCFb3, Int, "Blue Filter 3", 100, {-200, 200}},
        {KeyCFm1, Int, "Magenta Filter 1", 100, {-200, 200}},
        {KeyCFm2, Int, "Magenta Filter 2", 0, {-200, 200}},
        {KeyCFm3, Int, "Magenta Filter 3", 100, {-200, 200}},
    };
    // QList's operator+ appends, so the film's own rows come first and the shared rows after them.
    return table + SharedRows();
}

QList<FilterParameter> BuildBlackAndWhiteTable()
{
    // The channel mixer default is three equal weights of 33.33 and a final 1, held as one string.
    QList<FilterParameter> table = {
        {KeyIRco, Int, "Color Contrast", 0, {0, 100}},
        {KeyBWcm, String, "Channel Mixer", QStringLiteral("33.33 33.33 33.33 1")},
        {KeyBW1c, String, "Ink 1 Color", QStringLiteral("RGB: 60 30 0 ")},
        {KeyBW1s, Int, "Ink 1 Strength", 0, {0, 100}},
        {KeyBW1p, Int, "Ink 1 Position", 50, {0, 100}},
        {KeyBW2c, String, "Ink 2 Color", QStringLiteral("RGB: 0 0 60 ")},
        {KeyBW2s, Int, "Ink 2 Strength", 0, {0, 100}},
        {KeyBW2p, Int, "Ink 2 Position", 50, {0, 100}},
    };
    return table + SharedRows();
}

} // namespace

const QList<FilterParameter>& ColorFilmParameters()
{
    // A function-local static is initialised once, on the first call, and that initialisation is
    // thread-safe in C++; the reference stays valid for the rest of the program.
    static const QList<FilterParameter> table = BuildColorFilmTable();
    return table;
}

const QList<FilterParameter>& BlackAndWhiteParameters()
{
    // Built independently of the colour table, with its own copy of the shared rows.
    static const QList<FilterParameter> table = BuildBlackAndWhiteTable();
    return table;
}
