#pragma once

#include "core/image/QMImageBuffer.h"
#include "platform/FileForReading.h"
#include "platform/FileIdentity.h"
#include "platform/RetryClock.h"

#include <QString>

#include <exiv2/xmp_exiv2.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct ImageFileProperties;

// Reads one TIFF or JPEG file into an RGB image buffer and writes a rendered result back over the
// same file in the same format, with its resolution, TIFF compression, ICC profile, metadata
// blocks and XMP packet (creator tool set to the product). Failures throw ImageIOException, or
// std::bad_alloc when memory runs out.
class ImageIO
{
public:
    // openRetryPeriod: how long a file that cannot be opened as an image is tried again.
    explicit ImageIO(std::chrono::milliseconds openRetryPeriod = std::chrono::seconds(2));

    // The clock of the retry period, the steady clock unless set; not owned.
    void SetRetryClock(const RetryClock& clock) { retryClock = &clock; }

    // Reads the file at path, opened once: its pixels, its identity and its metadata all come from
    // that one file.
    void Load(const QString& path);
    // Writes result to path and releases it. The file is replaced only when everything succeeded
    // and it is still the file that was loaded (or last saved) by this object.
    void Save(const QString& path);

    std::shared_ptr<QMImageBuffer> image;  // bounds (0, 0, width, height), RGB, 16-bit samples 0 to 32768
    std::shared_ptr<QMImageBuffer> result; // the rendered output, laid out like image
    QString fileName;
    Exiv2::XmpData metadata;
    uint32_t profileSize = 0;
    std::shared_ptr<unsigned char[]> profile;
    int32_t compression = 1;
    double resolutionX = 72.0;
    double resolutionY = 72.0;

private:
    enum class Format
    {
        Tiff = 1,
        Jpeg = 2
    };

    static Format FormatFromPath(const QString& path);
    Format OpenDecoder(const QString& path, std::optional<FileForReading>& file) const;
    void DecodeImage(const FileForReading& file, Format format);
    FileIdentity EncodeImage(const QMImageBuffer& pixels, const QString& path) const;
    ImageFileProperties Properties() const;

    std::chrono::milliseconds openRetryPeriod;
    const RetryClock* retryClock = &RetryClock::Steady();
    bool xmpRead = false;
    // The file as it was loaded or last saved: a save refuses to replace any other.
    std::optional<FileIdentity> knownFile;
};

// Runs the action in every load between the opening of the file and the reading of its pixels, for
// tests; an empty action runs nothing. Set only while no load runs.
void SetBeforeDecodingForTesting(std::function<void()> action);
// Runs the action in every save between the judgement of the photo and the writing of the new
// file, for tests; an empty action runs nothing. Set only while no save runs.
void SetBeforeEncodingForTesting(std::function<void()> action);
