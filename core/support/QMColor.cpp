/*
 * Holds a colour as a model number plus four components and converts it through the process-wide
 * ColorModelConverter, loaded atomically on each conversion. ConvertedTo is the one conversion
 * path: ToRgb8 and ToFloats take its result and keep each component's low byte, and ToFloats
 * scales that byte to 0..1. ToText writes a model word from ModelForms followed by that model's
 * number of components, and FromText reads that form back.
 */
#include "core/support/QMColor.h"

#include "core/support/Pixel.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

std::atomic<ColorModelConversion> ColorModelConverter {nullptr};

namespace {

struct ModelForm
{
    const char* prefix;
    int componentCount;
};

// Indexed by the Model values, so each entry's position must match its enum number; the prefix is
// the word ToText writes and FromText matches exactly.
constexpr ModelForm ModelForms[] = {
    {"RGB:", 3}, {"HSB:", 3}, {"CMYK:", 4}, {"Lab:", 3}, {"Gray:", 1},
};

constexpr int ModelCount = int(std::size(ModelForms));

int ComponentCount(int model)
{
    // An out-of-range model falls back to three components, as RGB has.
    return model >= 0 && model < ModelCount ? ModelForms[model].componentCount : 3;
}

unsigned char LowByte(std::int16_t component)
{
    // Keeps the low eight bits, so 300 becomes 44 and -1 becomes 255: out-of-range components wrap
    // rather than clamp.
    return static_cast<unsigned char>(component & 0xFF);
}

} // namespace

// Each argument is masked to its low byte, so 256 gives 0 and -1 gives 255; the model stays Rgb.
QMColor::QMColor(int r, int g, int b)
    : components {std::int16_t(r & 255), std::int16_t(g & 255), std::int16_t(b & 255), 0}
{
}

std::array<std::int16_t, 4> QMColor::ConvertedTo(int targetModel) const
{
    std::array<std::int16_t, 4> converted {0, 0, 0, 0};
    // Without a converter only a same-model request is answered, by copying the components; any
    // other target gives all zeros.
    if (ColorModelConversion convert = ColorModelConverter.load())
        convert(model, components.data(), targetModel, converted.data());
    else if (targetModel == model)
        converted = components;
    return converted;
}

void QMColor::ToRgb8(unsigned char& r, unsigned char& g, unsigned char& b) const
{
    const std::array<std::int16_t, 4> rgb = ConvertedTo(Rgb);
    r = LowByte(rgb[0]);
    g = LowByte(rgb[1]);
    b = LowByte(rgb[2]);
}

void QMColor::ToFloats(Pixel<float>& pixel) const
{
    const std::array<std::int16_t, 4> converted = ConvertedTo(pixel.Layout().layoutCode);
    // Writes no more channels than the pixel has, and never more than four.
    const int count = std::min(pixel.Layout().channels, int(converted.size()));
    for (int k = 0; k < count; ++k)
        pixel[k] = float(LowByte(converted[k])) / 255.0f;
}

QString QMColor::ToText() const
{
    QString text;
    // An unknown model gets no prefix word, so FromText leaves a colour unchanged when given this
    // text.
    if (model >= 0 && model < ModelCount)
        text = QString::fromLatin1(ModelForms[model].prefix) + QLatin1Char(' ');
    for (int k = 0; k < ComponentCount(model); ++k)
        text += QString::number(components[k]) + QLatin1Char(' ');
    return text;
}

void QMColor::FromText(const QString& text)
{
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    int parsedModel = 0;
    // The match is case-sensitive and needs the colon.
    while (parsedModel < ModelCount && words[0] != QLatin1String(ModelForms[parsedModel].prefix))
        ++parsedModel;
    if (parsedModel == ModelCount)
        return;
    model = parsedModel;
    for (int k = 0; k < ComponentCount(model); ++k) {
        // toShort gives 0 for a missing word, for text and for numbers outside 16 bits.
        components[k] = k + 1 < words.size() ? words[k + 1].toShort() : 0;
    }
}
