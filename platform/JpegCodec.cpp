/*
 * Decodes and encodes JPEG with libjpeg, entirely in memory. ReadJpeg loads the whole file, reads
 * the header, checks channels and size, takes resolution and ICC profile, then decodes rows one at
 * a time into the target. WriteJpeg encodes rows from the source into a malloc'ed buffer, copies
 * it out, lets addMetadata insert blocks, then writes the bytes through the descriptor. Each
 * libjpeg call that may fail runs inside a guarded function.
 */
#include "platform/JpegCodec.h"

#include "platform/ImageIOException.h"
#include "platform/OutputFile.h"
#include "platform/RgbRaster.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which must not return. It jumps back to the
// setjmp of the small guarded functions below; those hold only plain C data, so no C++ object is
// ever skipped. The C++ callers turn their false results into exceptions.
namespace {
// manager must stay the first member: info->err points at it and is cast back to the whole struct.
struct JpegErrors
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    // Set by OnMessage; ReadJpeg treats any warning as corruption.
    bool warned;
};

void OnFatalError(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// libjpeg passes -1 for warnings and 0 or more for trace messages; only warnings are recorded.
void OnMessage(j_common_ptr info, int level)
{
    if (level < 0)
        reinterpret_cast<JpegErrors*>(info->err)->warned = true;
}

// Empty, so libjpeg prints nothing.
void OnOutput(j_common_ptr)
{
}

void InstallErrors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnFatalError;
    errors.manager.emit_message = OnMessage;
    errors.manager.output_message = OnOutput;
    errors.warned = false;
}

JpegErrors& ErrorsOf(j_common_ptr info)
{
    return *reinterpret_cast<JpegErrors*>(info->err);
}

bool GuardedReadHeader(j_decompress_ptr info, const unsigned char* data, unsigned long size)
{
    // setjmp returns nonzero when OnFatalError jumps back here after a fatal libjpeg error.
    if (setjmp(ErrorsOf(reinterpret_cast<j_common_ptr>(info)).jump))
        return false;
    jpeg_mem_src(info, data, size);
    // APP2 markers must be saved before the header is read so that jpeg_read_icc_profile can later
    // find the profile pieces.
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

bool GuardedReadRows(j_decompress_ptr info, unsigned char* row, const RgbRowTarget& target)
{
    if (setjmp(ErrorsOf(reinterpret_cast<j_common_ptr>(info)).jump))
        return false;
    // Set before jpeg_start_decompress so libjpeg converts YCbCr to RGB.
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        // Captured first because jpeg_read_scanlines advances output_scanline.
        const JDIMENSION y = info->output_scanline;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
        target.StoreRow(y, row);
    }
    return jpeg_finish_decompress(info) == TRUE;
}

// The profile is malloc'ed by libjpeg; the caller frees it.
bool GuardedReadIcc(j_decompress_ptr info, JOCTET** profile, unsigned int* size)
{
    if (setjmp(ErrorsOf(reinterpret_cast<j_common_ptr>(info)).jump))
        return false;
    // Leaves profile null when the file has no ICC markers.
    jpeg_read_icc_profile(info, profile, size);
    return true;
}

// The encoded bytes are malloc'ed by libjpeg; the caller frees them, also after a failure.
bool GuardedWrite(j_compress_ptr info, unsigned char** encoded, unsigned long* encodedSize, const RgbRowSource& source,
                  unsigned char* row, UINT16 xDensity, UINT16 yDensity, const JOCTET* profile, unsigned int profileSize)
{
    if (setjmp(ErrorsOf(reinterpret_cast<j_common_ptr>(info)).jump))
        return false;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, 90, TRUE);
    // Unit 1 means dots per inch.
    info->density_unit = 1;
    info->X_density = xDensity;
    info->Y_density = yDensity;
    jpeg_mem_dest(info, encoded, encodedSize);
    jpeg_start_compress(info, TRUE);
    // libjpeg requires the profile after start_compress and before the first scanline.
    if (profileSize > 0)
        jpeg_write_icc_profile(info, profile, profileSize);
    while (info->next_scanline < info->image_height) {
        source.LoadRow(info->next_scanline, row);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

class Decompressor
{
public:
    Decompressor()
    {
        InstallErrors(errors);
        info.err = &errors.manager;
        // err must be set before creation, since creation itself can report errors.
        jpeg_create_decompress(&info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    // Frees libjpeg's memory on every path, including a thrown exception.
    ~Decompressor() { jpeg_destroy_decompress(&info); }

    JpegErrors errors;
    jpeg_decompress_struct info;
};

class Compressor
{
public:
    Compressor()
    {
        InstallErrors(errors);
        info.err = &errors.manager;
        jpeg_create_compress(&info);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() { jpeg_destroy_compress(&info); }

    JpegErrors errors;
    jpeg_compress_struct info;
};

[[noreturn]] void ThrowCorrupt()
{
    throw ImageIOException(3);
}

void CheckChannelsAndDepth(const Decompressor& jpeg)
{
    const J_COLOR_SPACE space = jpeg.info.jpeg_color_space;
    // Grayscale, CMYK and other layouts are refused with code 4.
    if (jpeg.info.num_components != 3 || (space != JCS_YCbCr && space != JCS_RGB))
        throw ImageIOException(4);
}

void ReadResolution(const jpeg_decompress_struct& info, ImageFileProperties& properties)
{
    // Without a JFIF marker and nonzero densities, the 72 dpi defaults stay.
    if (!info.saw_JFIF_marker || info.X_density == 0 || info.Y_density == 0)
        return;
    if (info.density_unit != 1 && info.density_unit != 2)
        return;
    // Unit 2 is dots per centimetre: 118 becomes 299.72 dpi.
    const double toInch = info.density_unit == 2 ? 2.54 : 1.0;
    properties.resolutionX = info.X_density * toInch;
    properties.resolutionY = info.Y_density * toInch;
}

void ReadIcc(Decompressor& jpeg, ImageFileProperties& properties)
{
    JOCTET* profile = nullptr;
    unsigned int size = 0;
    const bool read = GuardedReadIcc(&jpeg.info, &profile, &size);
    // Freed before a possible throw, so a partial profile does not leak.
    if (profile) {
        properties.iccProfile.assign(profile, profile + size);
        std::free(profile);
    }
    if (!read)
        ThrowCorrupt();
}

UINT16 DensityFromResolution(double dotsPerInch)
{
    // The negated test also sends NaN to 72; for example, 299.72 rounds to 300 and anything above
    // 65535 is clamped.
    if (!(dotsPerInch >= 1.0))
        return 72;
    return UINT16(std::min(std::lround(dotsPerInch), 65535L));
}
} // namespace

void ReadJpeg(const QString& path, ImageFileProperties& properties, RgbRowTarget& target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ThrowCorrupt();
    const QByteArray data = file.readAll();
    Decompressor jpeg;
    if (!GuardedReadHeader(&jpeg.info, reinterpret_cast<const unsigned char*>(data.constData()), data.size())) {
        // msg_code keeps the last message, so an unsupported sample precision is reported as a
        // bit-depth error.
        if (jpeg.errors.manager.msg_code == JERR_BAD_PRECISION)
            throw ImageIOException(5);
        ThrowCorrupt();
    }
    CheckChannelsAndDepth(jpeg);
    // Dimensions are checked against the file's byte count before the target allocates.
    if (!RgbSizeFitsData(jpeg.info.image_width, jpeg.info.image_height, 1, uint64_t(data.size()), true))
        ThrowCorrupt();
    properties.compression = 0;
    ReadResolution(jpeg.info, properties);
    ReadIcc(jpeg, properties);

    // One byte per sample, so StoreRow copies the 8-bit RGB rows as they are.
    target.Allocate(jpeg.info.image_width, jpeg.info.image_height, 1);
    std::vector<unsigned char> row(size_t(jpeg.info.image_width) * 3);
    // Rows that decoded fully still fail if libjpeg warned along the way.
    if (!GuardedReadRows(&jpeg.info, row.data(), target) || jpeg.errors.warned)
        ThrowCorrupt();
}

void WriteJpeg(int descriptor, const RgbRowSource& source, const ImageFileProperties& properties,
               const MetadataAdder& addMetadata)
{
    Compressor jpeg;
    // Must be set before GuardedWrite, because jpeg_set_defaults reads in_color_space.
    jpeg.info.image_width = source.Width();
    jpeg.info.image_height = source.Height();
    jpeg.info.input_components = 3;
    jpeg.info.in_color_space = JCS_RGB;
    std::vector<unsigned char> row(size_t(source.Width()) * 3);
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    const bool written =
        GuardedWrite(&jpeg.info, &encoded, &encodedSize, source, row.data(),
                     DensityFromResolution(properties.resolutionX), DensityFromResolution(properties.resolutionY),
                     properties.iccProfile.data(), unsigned(properties.iccProfile.size()));
    // The output is copied out and libjpeg's buffer is freed on success and on failure alike.
    std::vector<unsigned char> bytes;
    if (written && encoded)
        bytes.assign(encoded, encoded + encodedSize);
    std::free(encoded);
    if (!written)
        throw ImageIOException(7);
    // Metadata goes into the finished in-memory file before anything reaches the descriptor.
    addMetadata(bytes);
    OutputFile file(descriptor);
    file.Append(bytes.data(), bytes.size());
    file.Close();
}
