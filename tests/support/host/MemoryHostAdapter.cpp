/*
 * Implements the lean in-memory host. The constructor allocates zeroed source and result buffers
 * of one layout. FillSource writes test input into the source, GetSourcePixels copies it into the
 * caller's buffer, PutResultPixels copies each tile into the result, and ResultSample reads it
 * back. The other methods give fixed answers: empty folders, no mask, no abort, grey foreground
 * 170 and background 85, and a single image.
 */
#include "tests/support/host/MemoryHostAdapter.h"

#include "core/HostColor.h"
#include "core/HostPixelCopy.h"
#include "core/Image.h"
#include "core/PixelLayout.h"
#include "tests/support/host/TestHostColor.h"

#include <algorithm>
#include <cstring>

namespace {

// An owning buffer over width x height pixels at the origin, every sample 0.
std::shared_ptr<QMImageBuffer> ZeroedBuffer(int width, int height, int bytesPerChannel, int samplesPerPixel)
{
    // Only depth, sample count and bounds are set on pattern; NewBufferLike makes the owning
    // buffer from them.
    QMImageBuffer pattern;
    pattern.bytesPerChannel = bytesPerChannel;
    pattern.samplesPerPixel = samplesPerPixel;
    pattern.bounds = PixelRect(0, 0, width, height);
    auto buffer = NewBufferLike(pattern);
    // Zeroing both buffers means that a result sample that no tile reached reads back as 0.
    FillSamples(*buffer, 0);
    return buffer;
}

} // namespace

MemoryHostAdapter::MemoryHostAdapter(int width, int height, int bytesPerChannel, int samplesPerPixel)
    : source(ZeroedBuffer(width, height, bytesPerChannel, samplesPerPixel)),
      result(ZeroedBuffer(width, height, bytesPerChannel, samplesPerPixel))
{
}

void MemoryHostAdapter::FillSource(const std::function<int(int x, int y, int k)>& value)
{
    // Each row starts from PixelAddress and then steps by pixelBytes, so no assumption is made
    // about how rows follow each other in memory.
    const PixelRect& bounds = source->bounds;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        unsigned char* pixel = PixelAddress(*source, bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, pixel += source->pixelBytes)
            for (int k = 0; k < source->samplesPerPixel; ++k) {
                if (source->bytesPerChannel == 1) {
                    // 8-bit samples keep the low byte of value: 300 is stored as 44.
                    pixel[k] = static_cast<unsigned char>(value(x, y, k));
                } else {
                    // 16-bit samples keep the low 16 bits, so 70000 becomes 4464; memcpy writes
                    // them in host byte order without needing an aligned address.
                    const auto sample = static_cast<unsigned short>(value(x, y, k));
                    std::memcpy(pixel + 2 * k, &sample, sizeof sample);
                }
            }
    }
}

int MemoryHostAdapter::ResultSample(int x, int y, int k) const
{
    // Sample k lies k * bytesPerChannel past the pixel: in a 16-bit RGBA image, k = 2 starts at
    // byte 4.
    const unsigned char* address = PixelAddress(*result, x, y) + k * result->bytesPerChannel;
    if (result->bytesPerChannel == 1)
        return *address;
    unsigned short value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

QString MemoryHostAdapter::GetProgramFolder()
{
    // Neither a program folder nor a host folder exists for this host.
    return {};
}

QString MemoryHostAdapter::GetHostFolder()
{
    return {};
}

int MemoryHostAdapter::GetBytesPerChannel()
{
    return source->bytesPerChannel;
}

PixelRect& MemoryHostAdapter::GetImageBounds(PixelRect& bounds)
{
    // Fills in and returns the caller's own rectangle, so the result can be used directly in an
    // expression.
    bounds = source->bounds;
    return bounds;
}

QString MemoryHostAdapter::GetDocumentName()
{
    return QStringLiteral("test.tif");
}

void MemoryHostAdapter::GetSelectionBounds(PixelRect& bounds)
{
    // Selection and filter both cover the whole image.
    bounds = source->bounds;
}

void MemoryHostAdapter::GetFilterBounds(PixelRect& bounds)
{
    bounds = source->bounds;
}

bool MemoryHostAdapter::HasSelectionMask()
{
    return false;
}

QMResult MemoryHostAdapter::GetSelectionMask(PixelRect, QMImageBuffer*)
{
    // With no mask to give, a request for one always fails.
    return QMResult::Failed;
}

QMResult MemoryHostAdapter::GetSourcePixels(QMImageBuffer* destination)
{
    // Copies the part of the source that overlaps the destination's bounds, whatever rectangle the
    // caller asks for.
    CopyOverlappingPixels(*destination, *source);
    return QMResult::Done;
}

QMResult MemoryHostAdapter::GetPreviewSourcePixels(Image<unsigned char>*, int, int, int)
{
    // Answers Done without writing into the destination, so preview pixels stay as the caller left
    // them.
    return QMResult::Done;
}

QMResult MemoryHostAdapter::GetScaledSourcePixels(QMImageBuffer*, int, int, int)
{
    // Like the preview source, the scaled source reports success and writes nothing.
    return QMResult::Done;
}

QMResult MemoryHostAdapter::PutResultPixels(QMImageBuffer* tile)
{
    // Tiles build up in result; a tile written later over the same pixels replaces the earlier
    // one.
    CopyOverlappingPixels(*result, *tile);
    return QMResult::Done;
}

bool MemoryHostAdapter::IsAbortRequested()
{
    return false;
}

void MemoryHostAdapter::ReportProgress(double)
{
}

void MemoryHostAdapter::GetPixelLayout(PixelLayout& layout)
{
    // The last argument is true only for four samples per pixel; every other answer uses the same
    // first two arguments.
    layout = PixelLayout::Make(0, 3, source->samplesPerPixel == 4);
}

quintptr MemoryHostAdapter::GetParentWindowHandle()
{
    return 0;
}

QWidget* MemoryHostAdapter::GetParentWidget()
{
    return nullptr;
}

void MemoryHostAdapter::ConvertColor(int fromModel, const HostColor& in, int toModel, HostColor& out)
{
    // Colour conversion uses the test host's own conversion.
    ConvertTestHostColor(fromModel, in, toModel, out);
}

QMResult MemoryHostAdapter::PickColor(int&, HostColor&)
{
    // No colour can be picked here; every request ends as Cancelled.
    return QMResult::Cancelled;
}

void MemoryHostAdapter::GetForegroundColor(int& model, HostColor& colour)
{
    model = HostColor::ModelRgb;
    // Only the first three components are filled, all with 170.
    std::fill(colour.components, colour.components + 3, 170);
}

void MemoryHostAdapter::GetBackgroundColor(int& model, HostColor& colour)
{
    model = HostColor::ModelRgb;
    // The same as the foreground, but with 85 in each of the first three components.
    std::fill(colour.components, colour.components + 3, 85);
}

bool MemoryHostAdapter::CanOutputToNewLayer()
{
    return false;
}

int MemoryHostAdapter::HostQueryA()
{
    return 0;
}

void MemoryHostAdapter::HostNotice()
{
}

bool MemoryHostAdapter::GetRenderContextFlag()
{
    return false;
}

bool MemoryHostAdapter::HostAppliesIntensity()
{
    return false;
}

void MemoryHostAdapter::ConvertToMonitorColors(Image<unsigned char>&, unsigned char*)
{
}

bool MemoryHostAdapter::HasHostParameters()
{
    return false;
}

bool MemoryHostAdapter::IsBatch()
{
    return false;
}

int MemoryHostAdapter::GetImageCount()
{
    // Together with index 0 and a NextImage that returns false, a run over the images ends after
    // the first one.
    return 1;
}

int MemoryHostAdapter::GetImageIndex()
{
    return 0;
}

bool MemoryHostAdapter::NextImage(bool)
{
    // No further image exists, whatever is asked of the call.
    return false;
}

int MemoryHostAdapter::HostQueryB()
{
    return 0;
}

void MemoryHostAdapter::SetImageParameters(const ParameterMap&)
{
}

int MemoryHostAdapter::HostQueryC()
{
    return 1;
}

bool MemoryHostAdapter::ConnectPyramidCompleted(QObject*)
{
    // Returns false and leaves receiver untouched.
    return false;
}

void MemoryHostAdapter::BuildImagePyramid()
{
}

void MemoryHostAdapter::DestroyImagePyramid()
{
}
