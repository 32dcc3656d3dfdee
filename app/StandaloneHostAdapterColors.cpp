// The adapter's colour services: model conversion, the picker, the two fixed colours and the
// conversion of preview pixels into the monitor's colours.
#include "app/StandaloneHostAdapter.h"

#include "core/host/ColorModels.h"
#include "core/host/HostColor.h"
#include "core/parameters/Preferences.h"
#include "gui/UserPrompts.h"
#include "platform/ImageIO.h"
#include "platform/MonitorColorConversion.h"
#include "platform/MonitorProfileProvider.h"

#include <QApplication>

#include <cstring>
#include <vector>

namespace {

// Makes a neutral grey: the same level goes into the first three components and the model becomes
// RGB, so 170 reads as red, green and blue all 170; any later components keep their values.
void SetGrey(int& model, HostColor& colour, int16_t level)
{
    model = HostColor::ModelRgb;
    colour.components[0] = colour.components[1] = colour.components[2] = level;
}

// The image's colour samples packed as red, green, blue, row after row.
std::vector<unsigned char> PackColours(const Image<unsigned char>& image)
{
    const PixelRect& bounds = image.Bounds();
    std::vector<unsigned char> packed;
    // The count is multiplied in size_t, so a large image cannot overflow int; 6000 x 4000 pixels
    // reserve 72,000,000 bytes.
    packed.reserve(size_t(bounds.Width()) * size_t(bounds.Height()) * 3);
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) {
            const unsigned char* pixel = image.Address(x, y);
            // Only the first three bytes of each pixel are taken, so any further sample is left
            // out and the result always has three bytes a pixel.
            packed.insert(packed.end(), pixel, pixel + 3);
        }
    return packed;
}

// Writes packed colours back in the order PackColours read them, into each pixel's first three
// bytes; packed must hold three bytes for every pixel of the bounds.
void UnpackColours(const std::vector<unsigned char>& packed, Image<unsigned char>& image)
{
    const PixelRect& bounds = image.Bounds();
    const unsigned char* next = packed.data();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x, next += 3)
            std::memcpy(image.Address(x, y), next, 3);
}

// Opaque pixels of 4 bytes in the byte order of a 32-bit ARGB QImage: blue, green, red, alpha.
void WriteArgb32(const std::vector<unsigned char>& packed, size_t pixelCount, unsigned char* output)
{
    for (size_t i = 0; i < pixelCount; ++i) {
        // Red and blue trade places: packed 10, 20, 30 become 30, 20, 10, 255.
        output[i * 4 + 0] = packed[i * 3 + 2];
        output[i * 4 + 1] = packed[i * 3 + 1];
        output[i * 4 + 2] = packed[i * 3 + 0];
        output[i * 4 + 3] = 255;
    }
}

} // namespace

void StandaloneHostAdapter::ConvertColor(int fromModel, const HostColor& in, int toModel, HostColor& out)
{
    ConvertHostColor(fromModel, in, toModel, out);
}

QMResult StandaloneHostAdapter::PickColor(int& model, HostColor& colour)
{
    // The dialog opens on the first three components taken as red, green and blue, whatever the
    // given model is.
    const QColor initial(colour.components[0], colour.components[1], colour.components[2]);
    const QColor chosen = UserPrompts::Current().ChooseColor(QApplication::activeWindow(), initial);
    // When no colour is chosen, model and colour are left untouched.
    if (!chosen.isValid())
        return QMResult::Cancelled;
    model = HostColor::ModelRgb;
    colour.components[0] = static_cast<int16_t>(chosen.red());
    colour.components[1] = static_cast<int16_t>(chosen.green());
    colour.components[2] = static_cast<int16_t>(chosen.blue());
    return QMResult::Done;
}

void StandaloneHostAdapter::GetForegroundColor(int& model, HostColor& colour)
{
    SetGrey(model, colour, 170);
}

void StandaloneHostAdapter::GetBackgroundColor(int& model, HostColor& colour)
{
    SetGrey(model, colour, 85);
}

void StandaloneHostAdapter::ConvertToMonitorColors(Image<unsigned char>& image, unsigned char* output)
{
    // With the preference set, the target stays empty rather than holding the monitor's profile.
    const bool forceSrgb = Preferences().ForceSrgbDefaultColorSpace();
    const QByteArray target = forceSrgb ? QByteArray() : monitorProfiles->MonitorProfile();
    QByteArray source;
    // The source is a copy of the file's embedded profile, and stays empty with no file or a
    // profile of size zero.
    if (imageFile && imageFile->profileSize != 0)
        source = QByteArray(reinterpret_cast<const char*>(imageFile->profile.get()), int(imageFile->profileSize));

    const PixelRect& bounds = image.Bounds();
    // Rows are converted in place only when no output is wanted and pixels are exactly three
    // bytes; rowStep lets the conversion step over any row padding.
    if (!output && image.pixelStep == 3) {
        // Rows of packed colours are converted where they are.
        ConvertRgb8Rows(source, target, image.Address(bounds.left, bounds.top), bounds.Width(), bounds.Height(),
                        image.rowStep);
        return;
    }
    std::vector<unsigned char> packed = PackColours(image);
    const size_t pixelCount = packed.size() / 3;
    // A profile that cannot be used leaves the colours as they are.
    const bool converted = ConvertPackedRgb8(source, target, packed.data(), pixelCount);
    // With an output buffer the pixels are always written, converted or not; the image itself is
    // rewritten only when the conversion took place.
    if (output)
        WriteArgb32(packed, pixelCount, output);
    else if (converted)
        UnpackColours(packed, image);
}
