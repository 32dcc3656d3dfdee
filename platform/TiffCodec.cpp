#include "platform/TiffCodec.h"

#include "platform/BufferPool.h"
#include "platform/ImageIOException.h"
#include "platform/OutputFile.h"
#include "platform/ParallelWork.h"
#include "platform/RgbRaster.h"
#include "platform/TiffDirectoryPatch.h"
#include "platform/TiffHandle.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {
// Code 3 stands for every malformed or unreadable input in this file.
[[noreturn]] void ThrowCorrupt()
{
    throw ImageIOException(3);
}

// Code 7 stands for every failure to produce the output.
[[noreturn]] void ThrowWriteError()
{
    throw ImageIOException(7);
}

// TIFFGetFieldDefaulted supplies libtiff's own default for an absent tag; fallback is returned
// only when the call does not report success.
template <typename T>
T FieldOr(TIFF* tif, ttag_t tag, T fallback)
{
    T value = fallback;
    return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

// Photometric must be present in the file; only RGB or YCbCr with exactly three samples and no
// extra ones pass (code 4), and then only 8 or 16 unsigned bits (code 5).
void CheckChannelsAndDepth(TIFF* tif)
{
    uint16_t photometric = 0;
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
        ThrowCorrupt();
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    // An extra sample such as alpha makes the count nonzero and rejects the file; plain RGB has
    // the defaulted count of 0.
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const bool rgb = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR;
    if (!rgb || FieldOr<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1) != 3 || extraCount != 0)
        throw ImageIOException(4);
    const uint16_t bits = FieldOr<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    // A missing SampleFormat counts as unsigned integer; float and signed samples are refused.
    if ((bits != 8 && bits != 16) ||
        FieldOr<uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT)
        throw ImageIOException(5);
}

bool IsFullResolution(TIFF* tif)
{
    // An absent subfile type counts as a full-resolution image.
    return (FieldOr<uint32_t>(tif, TIFFTAG_SUBFILETYPE, 0) & FILETYPE_REDUCEDIMAGE) == 0;
}

// Reduced-resolution images (thumbnails, previews) do not count as pages, and neither does a
// later directory that libtiff cannot read cleanly (such as an Exif thumbnail directory without
// its size): the walk ends there, and its errors are no errors of the first page.
void CheckSinglePage(TiffHandle& file)
{
    // The walk stops once a second full page turns up, so files with many pages are not read to
    // the end; failed is cleared before each read so only that directory's errors end it.
    int pages = IsFullResolution(file.tif) ? 1 : 0;
    while (pages < 2) {
        file.failed = false;
        if (!TIFFReadDirectory(file.tif) || file.failed)
            break;
        if (IsFullResolution(file.tif))
            ++pages;
    }
    if (pages > 1)
        throw ImageIOException(QCoreApplication::translate("QObject", "Multi-page TIFF images are not supported."));
    // Later reads all use the current directory, so libtiff must stand on the first one again;
    // failed is cleared so errors met in later directories are not held against it.
    file.failed = false;
    if (!TIFFSetDirectory(file.tif, 0) || file.failed)
        ThrowCorrupt();
}

uint64_t StoredBytes(TIFF* tif)
{
    // Sums the stored byte counts of every strip or tile for the plausibility check.
    const uint32_t blocks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t total = 0;
    for (uint32_t i = 0; i < blocks; ++i)
        total += TIFFGetStrileByteCount(tif, i);
    return total;
}

void ReadProperties(TIFF* tif, ImageFileProperties& properties)
{
    // Kept for the caller even though reading decodes the pixels.
    properties.compression = FieldOr<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    float x = 0.0f;
    float y = 0.0f;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1 && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1 &&
        x > 0.0f && y > 0.0f) {
        // Resolution is kept per inch: 118.11 pixels per centimetre times 2.54 gives about 300 per
        // inch. Absent or nonpositive values leave properties' resolution as it was.
        const double toInch =
            FieldOr<uint16_t>(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        properties.resolutionX = x * toInch;
        properties.resolutionY = y * toInch;
    }
    uint32_t profileSize = 0;
    void* profile = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileSize, &profile) == 1 && profile && profileSize > 0) {
        const auto* bytes = static_cast<const unsigned char*>(profile);
        // The profile bytes are copied into properties so they outlive the handle.
        properties.iccProfile.assign(bytes, bytes + profileSize);
    }
}

void StoreRows(const RgbRaster& raster, const RgbRowTarget& target)
{
    // Hands a raster read through one handle to the target, top to bottom.
    for (uint32_t y = 0; y < raster.height; ++y)
        target.StoreRow(y, raster.Row(y));
}

// Strips of interleaved samples: every thread opens the file for itself and decodes whole strips
// straight into the target.
void ReadStripsInParallel(const QString& path, bool jpegColors, uint32_t width, uint32_t height, int bytesPerSample,
                          uint32_t rowsPerStrip, const RgbRowTarget& target)
{
    const size_t rowBytes = size_t(width) * 3 * size_t(bytesPerSample);
    // Rounds up: height 1000 with 64 rows per strip gives 16 strips, the last holding 40 rows.
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    // Workers draw strip numbers from this shared counter, so each strip is decoded by exactly one
    // worker.
    std::atomic<uint32_t> next {0};
    RunOnWorkers(strips, [&] {
        // Each worker opens the path itself, so no libtiff handle is shared between threads.
        TiffHandle own(path, "rm");
        if (!own.tif || own.failed)
            ThrowCorrupt();
        // The JPEG colour mode belongs to a handle, so every worker sets it again to get RGB out
        // of YCbCr JPEG data.
        if (jpegColors)
            TIFFSetField(own.tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        std::vector<unsigned char> strip(rowBytes * rowsPerStrip);
        for (uint32_t s = next++; s < strips; s = next++) {
            const uint32_t top = s * rowsPerStrip;
            const uint32_t rows = std::min(rowsPerStrip, height - top);
            // Only the strip's real rows are requested, which is fewer for the last strip; a short
            // read means a damaged strip.
            const tmsize_t wanted = tmsize_t(rowBytes * rows);
            if (TIFFReadEncodedStrip(own.tif, s, strip.data(), wanted) != wanted)
                ThrowCorrupt();
            for (uint32_t r = 0; r < rows; ++r)
                target.StoreRow(top + r, strip.data() + rowBytes * r);
        }
        // Errors libtiff reports without a failing return still reject the file.
        if (own.failed)
            ThrowCorrupt();
    });
}

// Tiles or separate planes: every block is read in turn and its part copied into the raster.
void ReadBlocks(TiffHandle& file, RgbRaster& raster)
{
    TIFF* tif = file.tif;
    const bool tiled = TIFFIsTiled(tif);
    const bool separate = FieldOr<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
    const uint32_t blockWidth = tiled ? FieldOr<uint32_t>(tif, TIFFTAG_TILEWIDTH, 0) : raster.width;
    // A RowsPerStrip above the image height, as for a single strip, is capped so one block holds
    // all rows.
    const uint32_t blockHeight =
        std::min(raster.height, tiled ? FieldOr<uint32_t>(tif, TIFFTAG_TILELENGTH, 0)
                                      : FieldOr<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, raster.height));
    if (blockWidth == 0 || blockHeight == 0)
        ThrowCorrupt();
    const size_t sampleBytes = size_t(raster.bytesPerSample);
    // A block of a separate plane holds one sample per pixel; a contiguous block holds all three.
    const size_t blockSamples = separate ? 1 : 3;
    const size_t blockRowBytes = size_t(blockWidth) * blockSamples * sampleBytes;
    const uint32_t across = (raster.width + blockWidth - 1) / blockWidth;
    const uint32_t down = (raster.height + blockHeight - 1) / blockHeight;
    const tmsize_t blockBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    // The buffer must hold blockHeight full rows, so blocks libtiff sizes smaller are refused
    // before any copy could overrun it.
    if (blockBytes <= 0 || size_t(blockBytes) < blockRowBytes * blockHeight)
        ThrowCorrupt();
    std::vector<unsigned char> block(static_cast<size_t>(blockBytes));

    for (uint32_t plane = 0; plane < (separate ? 3u : 1u); ++plane)
        for (uint32_t by = 0; by < down; ++by)
            for (uint32_t bx = 0; bx < across; ++bx) {
                // Blocks are numbered by plane, then block row, then across: with 4 across and 3
                // down, plane 1's block at by 2, bx 1 is (1*3+2)*4+1 = 21.
                const uint32_t index = (plane * down + by) * across + bx;
                const uint32_t top = by * blockHeight;
                // Edge blocks reach past the image; only their rows and columns inside it are
                // copied.
                const uint32_t rows = std::min(blockHeight, raster.height - top);
                const tmsize_t got = tiled ? TIFFReadEncodedTile(tif, index, block.data(), blockBytes)
                                           : TIFFReadEncodedStrip(tif, index, block.data(), blockBytes);
                // A block decoded short of the rows that are copied means damaged data.
                if (got < tmsize_t(blockRowBytes * rows))
                    ThrowCorrupt();
                const uint32_t left = bx * blockWidth;
                const uint32_t columns = std::min(blockWidth, raster.width - left);
                for (uint32_t r = 0; r < rows; ++r) {
                    const unsigned char* from = block.data() + blockRowBytes * r;
                    unsigned char* to = raster.Row(top + r) + size_t(left) * 3 * sampleBytes;
                    if (!separate) {
                        std::memcpy(to, from, size_t(columns) * 3 * sampleBytes);
                        continue;
                    }
                    // Each plane sample goes to its slot in the interleaved row: for 16-bit
                    // samples, the green plane (1) of column 5 lands at byte (5*3+1)*2 = 32.
                    for (uint32_t c = 0; c < columns; ++c)
                        std::memcpy(to + (c * 3 + plane) * sampleBytes, from + c * sampleBytes, sampleBytes);
                }
            }
    // Errors libtiff reports without a failing return still reject the file.
    if (file.failed)
        ThrowCorrupt();
}

// YCbCr without JPEG compression: libtiff converts it only through its 8-bit RGBA reader.
void ReadThroughRgba(TiffHandle& file, RgbRaster& raster)
{
    // The RGBA reader yields 8 bits per channel, so 16-bit YCbCr is refused rather than cut down.
    if (raster.bytesPerSample != 1)
        throw ImageIOException(5);
    std::vector<uint32_t> rgba(size_t(raster.width) * raster.height);
    // Top-left orientation gives rows top to bottom, as the raster keeps them.
    if (!TIFFReadRGBAImageOriented(file.tif, raster.width, raster.height, rgba.data(), ORIENTATION_TOPLEFT, 0) ||
        file.failed)
        ThrowCorrupt();
    // Each packed pixel is split with libtiff's macros and its alpha dropped.
    unsigned char* to = raster.pixels.get();
    for (uint32_t pixel : rgba) {
        *to++ = TIFFGetR(pixel);
        *to++ = TIFFGetG(pixel);
        *to++ = TIFFGetB(pixel);
    }
}

// The tags that lay out the pixels, the same for the file, its one-pixel stand-in and the
// single strips compressed on their own.
void SetLayoutTags(TIFF* tif, uint32_t width, uint32_t height, int bytesPerSample, int compression,
                   uint32_t rowsPerStrip)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bytesPerSample * 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
}

// A complete one-pixel file with every tag of the real one: the carrier of its directory.
std::vector<unsigned char> StandIn(int bytesPerSample, int compression, const ImageFileProperties& properties)
{
    // Built in memory with sizes one; WriteTiff later patches in the real sizes and strips.
    std::vector<unsigned char> bytes;
    TiffHandle file(bytes, "w");
    if (!file.tif)
        ThrowWriteError();
    SetLayoutTags(file.tif, 1, 1, bytesPerSample, compression, 1);
    TIFFSetField(file.tif, TIFFTAG_XRESOLUTION, float(properties.resolutionX));
    TIFFSetField(file.tif, TIFFTAG_YRESOLUTION, float(properties.resolutionY));
    TIFFSetField(file.tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!properties.iccProfile.empty())
        TIFFSetField(file.tif, TIFFTAG_ICCPROFILE, uint32_t(properties.iccProfile.size()),
                     properties.iccProfile.data());
    // A zero pixel is written so libtiff completes a directory with one strip; only the directory
    // and tags are kept.
    std::vector<unsigned char> pixel(size_t(3 * bytesPerSample), 0);
    if (TIFFWriteEncodedStrip(file.tif, 0, pixel.data(), tmsize_t(pixel.size())) != tmsize_t(pixel.size()) ||
        !TIFFWriteDirectory(file.tif) || !file.Close())
        ThrowWriteError();
    return bytes;
}

// One strip compressed by libtiff on its own, as its writer would store it in a whole file: the
// stored bytes are left in bytes.
void CompressStrip(std::vector<unsigned char>& raw, uint32_t width, uint32_t rows, int bytesPerSample, int compression,
                   std::vector<unsigned char>& bytes)
{
    // The vector serves as the in-memory file, and the handle is dropped before its bytes are cut
    // down.
    bytes.clear();
    uint64_t offset = 0;
    uint64_t count = 0;
    {
        TiffHandle file(bytes, "w");
        if (!file.tif)
            ThrowWriteError();
        SetLayoutTags(file.tif, width, rows, bytesPerSample, compression, rows);
        if (TIFFWriteEncodedStrip(file.tif, 0, raw.data(), tmsize_t(raw.size())) != tmsize_t(raw.size()) || file.failed)
            ThrowWriteError();
        // Offset and count locate the compressed strip among the header bytes libtiff also wrote.
        offset = TIFFGetStrileOffset(file.tif, 0);
        count = TIFFGetStrileByteCount(file.tif, 0);
    }
    // Checked before the move so a wrong offset cannot read beyond the vector.
    if (offset + count > bytes.size())
        ThrowWriteError();
    // Source and destination may overlap, hence memmove; afterwards the vector holds only the
    // stored strip.
    std::memmove(bytes.data(), bytes.data() + offset, size_t(count));
    bytes.resize(size_t(count));
}

// Uncompressed strips have known places: every thread fills whole strips in a buffer of its own
// and writes each straight to its place.
void WriteRawStrips(OutputFile& file, const RgbRowSource& source, uint32_t rowsPerStrip, std::vector<uint64_t>& offsets,
                    std::vector<uint64_t>& counts)
{
    const size_t rowBytes = size_t(source.Width()) * 3 * size_t(source.BytesPerSample());
    const uint32_t height = source.Height();
    const uint32_t strips = uint32_t(offsets.size());
    for (uint32_t s = 0; s < strips; ++s) {
        // The head is already in the file, so offsets follow it: with a 1,000-byte head, 100 rows
        // per strip and 3,000-byte rows, strip 2 starts at 601,000.
        offsets[s] = file.Size() + uint64_t(s) * rowsPerStrip * rowBytes;
        // The last strip's count covers only its remaining rows.
        counts[s] = uint64_t(std::min(rowsPerStrip, height - s * rowsPerStrip)) * rowBytes;
    }
    std::atomic<uint32_t> next {0};
    RunOnWorkers(strips, [&] {
        // One buffer per worker, reused for every strip it takes.
        const auto strip = std::make_unique_for_overwrite<unsigned char[]>(rowBytes * rowsPerStrip);
        for (uint32_t s = next++; s < strips; s = next++) {
            const uint32_t top = s * rowsPerStrip;
            // Rows follow from the counts set above, so the last strip loads only its real rows.
            const uint32_t rows = uint32_t(counts[s] / rowBytes);
            for (uint32_t r = 0; r < rows; ++r)
                source.LoadRow(top + r, strip.get() + rowBytes * r);
            // Strips go to disjoint positions, so workers need no order among themselves.
            file.WriteAt(offsets[s], strip.get(), size_t(counts[s]));
        }
    });
}

// Compressed strips are made in parallel and appended in order, in buffers that go round between
// the workers and the writer. The head is written before the first strip, while the next strips
// are already being compressed.
void WriteCompressedStrips(OutputFile& file, const RgbRowSource& source, int compression, uint32_t rowsPerStrip,
                           const std::function<void()>& writeHead, std::vector<uint64_t>& offsets,
                           std::vector<uint64_t>& counts)
{
    const uint32_t width = source.Width();
    const uint32_t height = source.Height();
    const int bytesPerSample = source.BytesPerSample();
    const size_t rowBytes = size_t(width) * 3 * size_t(bytesPerSample);
    BufferPool rawStrips;
    BufferPool storedStrips;
    ProduceInOrder(
        uint32_t(offsets.size()),
        [&](uint32_t s) {
            const uint32_t top = s * rowsPerStrip;
            const uint32_t rows = std::min(rowsPerStrip, height - top);
            // A raw buffer returns to rawStrips once compressed, a stored one to storedStrips once
            // appended.
            std::vector<unsigned char> raw = rawStrips.Take();
            raw.resize(rowBytes * rows);
            for (uint32_t r = 0; r < rows; ++r)
                source.LoadRow(top + r, raw.data() + rowBytes * r);
            std::vector<unsigned char> stored = storedStrips.Take();
            CompressStrip(raw, width, rows, bytesPerSample, compression, stored);
            rawStrips.Give(std::move(raw));
            return stored;
        },
        [&](uint32_t s, std::vector<unsigned char>& strip) {
            // The head goes in before strip 0, so every offset is the file's size just before its
            // strip is appended.
            if (s == 0)
                writeHead();
            offsets[s] = file.Size();
            counts[s] = strip.size();
            file.Append(strip.data(), strip.size());
            storedStrips.Give(std::move(strip));
        });
}
} // namespace

void ReadTiff(const QString& path, ImageFileProperties& properties, RgbRowTarget& target)
{
    TiffHandle file(path, "r");
    // A handle that failed to open, or reported errors while reading the first directory, means a
    // corrupt file.
    if (!file.tif || file.failed)
        ThrowCorrupt();
    TIFF* tif = file.tif;
    CheckChannelsAndDepth(tif);
    const uint16_t compression = FieldOr<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // A compression this libtiff build has no codec for is refused with code 6 before any pixel is
    // read.
    if (!TIFFIsCODECConfigured(compression))
        throw ImageIOException(6);
    // Comes after the first directory's checks and leaves libtiff on that directory again.
    CheckSinglePage(file);

    const uint32_t width = FieldOr<uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0);
    const uint32_t height = FieldOr<uint32_t>(tif, TIFFTAG_IMAGELENGTH, 0);
    // Bits were checked to be 8 or 16, so this gives 1 or 2.
    const int bytesPerSample = FieldOr<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 8) / 8;
    const bool ycbcr = FieldOr<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == PHOTOMETRIC_YCBCR;
    // YCbCr counts as compressed even without a scheme, as subsampled data may take fewer bytes
    // than three samples per pixel.
    const bool compressed = compression != COMPRESSION_NONE || ycbcr;
    if (!RgbSizeFitsData(width, height, bytesPerSample, StoredBytes(tif), compressed))
        ThrowCorrupt();
    ReadProperties(tif, properties);

    // Only JPEG-compressed YCbCr is turned into RGB by libtiff's codec; with the mode set, the
    // sizes it reports and the data it decodes are full RGB.
    const bool jpegColors = ycbcr && compression == COMPRESSION_JPEG;
    if (jpegColors)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const bool strips =
        !TIFFIsTiled(tif) && FieldOr<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG;
    // Contiguous strips of RGB or of JPEG YCbCr decode in parallel; all other layouts go through
    // this one handle.
    if (strips && (!ycbcr || jpegColors)) {
        const uint32_t rowsPerStrip = std::min(height, FieldOr<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, height));
        const tmsize_t stripBytes = TIFFStripSize(tif);
        // Strips libtiff sizes smaller than their rows would overrun the workers' buffers.
        if (rowsPerStrip == 0 || stripBytes <= 0 ||
            uint64_t(stripBytes) < uint64_t(width) * 3 * bytesPerSample * rowsPerStrip)
            ThrowCorrupt();
        // Allocated only after every check, so a refused file allocates nothing in the target.
        target.Allocate(width, height, bytesPerSample);
        ReadStripsInParallel(path, jpegColors, width, height, bytesPerSample, rowsPerStrip, target);
        return;
    }
    // The raster is filled in full before the target is allocated, so a failing read leaves the
    // target untouched.
    RgbRaster raster;
    raster.Allocate(width, height, bytesPerSample);
    if (ycbcr && !jpegColors)
        ReadThroughRgba(file, raster);
    else
        ReadBlocks(file, raster);
    target.Allocate(width, height, bytesPerSample);
    StoreRows(raster, target);
}

void WriteTiff(int descriptor, const RgbRowSource& source, int compression, const ImageFileProperties& properties,
               const MetadataAdder& addMetadata)
{
    const uint32_t width = source.Width();
    const uint32_t height = source.Height();
    const int bytesPerSample = source.BytesPerSample();
    const size_t rowBytes = size_t(width) * 3 * size_t(bytesPerSample);
    // Strips of about a megabyte: few enough to write fast, enough to compress in parallel.
    const uint32_t rowsPerStrip = uint32_t(std::clamp<size_t>((size_t(1) << 20) / rowBytes, 1, height));
    const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;

    OutputFile file(descriptor);
    std::vector<unsigned char> head;
    std::optional<TiffDirectoryPatch> directory;
    const auto writeHead = [&] {
        head = StandIn(bytesPerSample, compression, properties);
        addMetadata(head);
        directory.emplace(head);
        if (head.size() % 2 != 0)
            head.push_back(0);
        file.Append(head.data(), head.size());
    };
    std::vector<uint64_t> offsets(strips);
    std::vector<uint64_t> counts(strips);
    // Raw strip offsets are computed from the file size at once, so the head must be written
    // first.
    if (compression == COMPRESSION_NONE) {
        writeHead();
        WriteRawStrips(file, source, rowsPerStrip, offsets, counts);
    } else {
        WriteCompressedStrips(file, source, compression, rowsPerStrip, writeHead, offsets, counts);
    }

    directory->SetNumber(TIFFTAG_IMAGEWIDTH, width);
    directory->SetNumber(TIFFTAG_IMAGELENGTH, height);
    directory->SetNumber(TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    directory->SetLongs(TIFFTAG_STRIPOFFSETS, offsets, file);
    directory->SetLongs(TIFFTAG_STRIPBYTECOUNTS, counts, file);
    file.WriteAt(0, head.data(), head.size());
    file.Close();
}
