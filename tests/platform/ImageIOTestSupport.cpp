#include "tests/platform/ImageIOTestSupport.h"

#include "core/image/Memory.h"

#include <chrono>
#include <cstring>
#include <new>

std::shared_ptr<QMImageBuffer> CopyOfBuffer(const QMImageBuffer& source)
{
    // Starts as a copy of every field of source, so its data pointer and ownsData are replaced
    // below to stop the copy sharing or freeing the source's pixels.
    auto copy = std::make_shared<QMImageBuffer>(source);
    // Whole rows including any padding, e.g. rowBytes 1800 and height 2400 give 4,320,000 bytes.
    const size_t bytes = size_t(source.rowBytes) * source.bounds.Height();
    copy->data = AllocateMemory(bytes);
    if (!copy->data)
        throw std::bad_alloc();
    std::memcpy(copy->data, source.data, bytes);
    copy->ownsData = true;
    return copy;
}

std::unique_ptr<ImageIO> Loaded(const QString& path)
{
    auto io = std::make_unique<ImageIO>(std::chrono::milliseconds(0));
    io->Load(path);
    // Dereferences image, so Load must have set it.
    io->result = CopyOfBuffer(*io->image);
    return io;
}

uint32_t Sample(const QMImageBuffer& buffer, int x, int y, int c)
{
    const auto* row = static_cast<const unsigned char*>(buffer.data) + size_t(buffer.rowBytes) * y;
    if (buffer.bytesPerChannel == 1)
        return row[x * buffer.pixelBytes + c];
    // For deeper samples the row is read as 16-bit words, indexed by pixelStep in words rather
    // than pixelBytes.
    return reinterpret_cast<const uint16_t*>(row)[x * buffer.pixelStep + c];
}

QString CodeText(int code)
{
    switch (code) {
    case 0:
        return "Unsupported image format.";
    case 1:
        return "Error reading image. Another process may be working on the image.";
    case 3:
        return "The image may be corrupt.";
    case 4:
        return "Only 3 channel RGB images are supported.";
    case 5:
        return "Unsupported bit depth.";
    case 6:
        return "Image Compression not supported by this version of the TIFF library. Please update libtiff";
    case 7:
        return "Unable to write image. Please make sure it is not open in another application.";
    }
    // Unlisted codes, such as 2, give an empty string.
    return {};
}
