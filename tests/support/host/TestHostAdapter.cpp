/*
 * Implements a recording host for tests. Each interface method first passes its name to Log, which
 * appends it to the call list under the mutex and returns any result injected for that operation,
 * so that a call can be made to fail from its nth occurrence on. FillSource, SetSelectionMask and
 * the answer fields set what the host reports. Calls, CallCount, WrittenRects, ReportedProgress
 * and PreviewKernels hand the tests copies of what the code under test did. Pixel exchange checks
 * the buffer's layout against the source before copying; the preview and scaled sources resample
 * an 8-bit copy of the source through ImageResize.
 */
#include "tests/support/host/TestHostAdapter.h"

#include "core/host/ColorModels.h"
#include "core/host/HostColor.h"
#include "core/host/HostPixelCopy.h"
#include "core/image/Image.h"
#include "core/image/ImageRectOperations.h"
#include "core/image/QMImageBuffer.h"
#include "core/resample/ImageResize.h"
#include "core/support/PixelLayout.h"
#include "core/support/ProcessorCount.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

unsigned char* SampleAddress(const QMImageBuffer& buffer, int x, int y, int k)
{
    // Sample k lies k * bytesPerChannel past its pixel: in an 8-bit RGB image, k = 1 is the next
    // byte.
    return PixelAddress(buffer, x, y) + k * buffer.bytesPerChannel;
}

int ReadSample(const QMImageBuffer& buffer, int x, int y, int k)
{
    const unsigned char* address = SampleAddress(buffer, x, y, k);
    if (buffer.bytesPerChannel == 1)
        return *address;
    // memcpy reads the 16-bit sample without assuming an aligned address.
    unsigned short value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

void WriteSample(const QMImageBuffer& buffer, int x, int y, int k, int value)
{
    unsigned char* address = SampleAddress(buffer, x, y, k);
    if (buffer.bytesPerChannel == 1) {
        *address = static_cast<unsigned char>(value);
        return;
    }
    // Only the low 16 bits are kept, so -1 is stored as 65535 and 65536 as 0.
    const auto sample = static_cast<unsigned short>(value);
    std::memcpy(address, &sample, sizeof sample);
}

// Calls visit(x, y) for every pixel of rect, rows top to bottom.
template <typename Visit>
void ForEachPixel(const PixelRect& rect, Visit visit)
{
    // An empty rectangle, with right <= left or bottom <= top, visits nothing.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            visit(x, y);
}

// An owning buffer over width x height pixels at the origin, every sample 0.
std::shared_ptr<QMImageBuffer> ZeroedBuffer(int width, int height, int bytesPerChannel, int samplesPerPixel)
{
    auto buffer = NewBuffer(bytesPerChannel, samplesPerPixel, PixelRect(0, 0, width, height));
    FillSamples(*buffer, 0);
    return buffer;
}

// The kernel of the standalone host's preview source: method 1 picks nearest neighbour for an
// enlargement and the triangle otherwise, method 2 the widened Lanczos-2; -1 resamples nothing.
ResampleKernelType PreviewKernel(int method, const PixelRect& sourceRect, const PixelRect& request)
{
    if (method == 1) {
        // A ratio below 1 means the source is narrower than the request: 100 wide onto 200 gives
        // 0.5 and Nearest, while 400 onto 200 gives 2 and Triangle.
        const double widthRatio = static_cast<double>(sourceRect.Width()) / static_cast<double>(request.Width());
        return widthRatio < 1.0 ? ResampleKernel::Nearest : ResampleKernel::Triangle;
    }
    // Any other method gives -1, and the caller then writes nothing.
    return method == 2 ? ResampleKernel::WideLanczos : -1;
}

// Scales source's whole bounds onto request into destination on the worker pool, as the program's
// host does: copied at the source's own size.
void Resize(const std::shared_ptr<Image<unsigned char>>& destination,
            const std::shared_ptr<Image<unsigned char>>& source, const PixelRect& request, ResampleKernelType kernel)
{
    // ProcessorCount is passed as the thread count, converted to unsigned.
    ImageResize::ResizeOrCopy(destination, source, request, kernel, static_cast<unsigned>(ProcessorCount()));
}

} // namespace

// The depth answer is kept apart from the buffers' own depth, so GetBytesPerChannel reports this
// field even where it differs from them.
TestHostAdapter::TestHostAdapter(int width, int height, int bytesPerChannel, int samplesPerPixel)
    : source(ZeroedBuffer(width, height, bytesPerChannel, samplesPerPixel))
    , result(ZeroedBuffer(width, height, bytesPerChannel, samplesPerPixel))
    , selectionBounds(0, 0, width, height)
    , filterBounds(0, 0, width, height)
    , bytesPerChannelAnswer(bytesPerChannel)
{
}

int TestHostAdapter::SourceSample(int x, int y, int k) const
{
    return ReadSample(*source, x, y, k);
}

int TestHostAdapter::ResultSample(int x, int y, int k) const
{
    return ReadSample(*result, x, y, k);
}

void TestHostAdapter::FillSource(const std::function<int(int x, int y, int k)>& value)
{
    // Value is called once per sample, row by row, and stored through WriteSample's truncation.
    ForEachPixel(source->bounds, [&](int x, int y) {
        for (int k = 0; k < source->samplesPerPixel; ++k)
            WriteSample(*source, x, y, k, value(x, y, k));
    });
}

void TestHostAdapter::SetSelectionMask(std::function<int(int x, int y)> strength)
{
    // Passing an empty function removes the mask again: HasSelectionMask then answers false.
    maskStrength = std::move(strength);
}

void TestHostAdapter::InjectResult(const std::string& operation, int code, int fromCall)
{
    // A second injection for the same operation replaces the first. fromCall counts every logged
    // call of the operation, including those made before the injection.
    std::lock_guard lock(mutex);
    injections[operation] = {code, fromCall};
}

std::vector<std::string> TestHostAdapter::Calls() const
{
    // Returns copies under the lock, so a test reads a consistent snapshot while pool threads may
    // still be calling in.
    std::lock_guard lock(mutex);
    return calls;
}

int TestHostAdapter::CallCount(const std::string& operation) const
{
    std::lock_guard lock(mutex);
    // Counts exact matches of the name in the call log.
    return static_cast<int>(std::count(calls.begin(), calls.end(), operation));
}

std::vector<PixelRect> TestHostAdapter::WrittenRects() const
{
    std::lock_guard lock(mutex);
    return writtenRects;
}

std::vector<double> TestHostAdapter::ReportedProgress() const
{
    std::lock_guard lock(mutex);
    return progress;
}

std::vector<int> TestHostAdapter::PreviewKernels() const
{
    std::lock_guard lock(mutex);
    return previewKernels;
}

std::shared_ptr<Image<unsigned char>> TestHostAdapter::Source8Bit()
{
    PixelLayout layout;
    // Calling GetPixelLayout adds a GetPixelLayout entry to the call log as well.
    GetPixelLayout(layout);
    if (source->bytesPerChannel == 1)
        return std::make_shared<Image<unsigned char>>(layout, *source);
    auto reduced = std::make_shared<Image<unsigned char>>(layout, source->bounds);
    ConvertRect16To8(Image<unsigned short>(layout, *source), *reduced, source->bounds);
    return reduced;
}

QMResult TestHostAdapter::Log(const std::string& operation)
{
    std::lock_guard lock(mutex);
    calls.push_back(operation);
    const auto injection = injections.find(operation);
    if (injection == injections.end())
        return QMResult::Done;
    // The count includes the call just appended, so the first call is number 1.
    const auto callNumber = std::count(calls.begin(), calls.end(), operation);
    // With fromCall 2, the first call answers Done and the second and every later call answer the
    // code; a fromCall of 0 or 1 hits every call.
    return callNumber >= injection->second.fromCall ? injection->second.code : QMResult::Done;
}

bool TestHostAdapter::MatchesImage(const QMImageBuffer& buffer) const
{
    // Only the layout is compared, not the bounds, so a buffer over any rectangle passes.
    return buffer.bytesPerChannel == source->bytesPerChannel && buffer.samplesPerPixel == source->samplesPerPixel &&
           buffer.pixelBytes == source->pixelBytes;
}

QString TestHostAdapter::GetProgramFolder()
{
    Log("GetProgramFolder");
    return {};
}

QString TestHostAdapter::GetHostFolder()
{
    Log("GetHostFolder");
    return {};
}

int TestHostAdapter::GetBytesPerChannel()
{
    Log("GetBytesPerChannel");
    // Reports the depth field, which tests may set apart from the buffers' depth.
    return bytesPerChannelAnswer;
}

PixelRect& TestHostAdapter::GetImageBounds(PixelRect& bounds)
{
    Log("GetImageBounds");
    bounds = source->bounds;
    return bounds;
}

QString TestHostAdapter::GetDocumentName()
{
    Log("GetDocumentName");
    return documentName;
}

void TestHostAdapter::GetSelectionBounds(PixelRect& bounds)
{
    Log("GetSelectionBounds");
    bounds = selectionBounds;
}

void TestHostAdapter::GetFilterBounds(PixelRect& bounds)
{
    Log("GetFilterBounds");
    bounds = filterBounds;
}

bool TestHostAdapter::HasSelectionMask()
{
    Log("HasSelectionMask");
    // A mask exists exactly when a strength function is set.
    return static_cast<bool>(maskStrength);
}

QMResult TestHostAdapter::GetSelectionMask(PixelRect maskBounds, QMImageBuffer* mask)
{
    const QMResult answer = Log("GetSelectionMask");
    // An injected answer is returned before the mask is touched.
    if (answer != QMResult::Done)
        return answer;
    // Masks of any depth other than 1 or 2 bytes are refused.
    if (mask->bytesPerChannel != 1 && mask->bytesPerChannel != 2)
        return QMResult::Failed;
    ForEachPixel(mask->bounds, [&](int x, int y) {
        // Only sample 0 is written. Without a strength function it gets full strength, 255 at 8
        // bits and 32768 at 16 bits; otherwise the function's value is truncated to the mask's
        // depth.
        WriteSample(*mask, x, y, 0, maskStrength ? maskStrength(x, y) : (mask->bytesPerChannel == 1 ? 255 : 32768));
    });
    return QMResult::Done;
}

QMResult TestHostAdapter::GetSourcePixels(QMImageBuffer* destination)
{
    const QMResult answer = Log("GetSourcePixels");
    if (answer != QMResult::Done)
        return answer;
    // A destination whose depth, sample count or pixel size differs from the source's gets Failed
    // and no pixels.
    if (!MatchesImage(*destination))
        return QMResult::Failed;
    CopyOverlappingPixels(*destination, *source);
    return QMResult::Done;
}

QMResult TestHostAdapter::GetPreviewSourcePixels(Image<unsigned char>* destination, int width, int height, int method)
{
    const QMResult answer = Log("GetPreviewSourcePixels");
    // For an empty destination, answer (Done here) is returned without resampling and without
    // recording a kernel.
    if (answer != QMResult::Done || destination->Bounds().IsEmpty())
        return answer;
    const PixelRect request(0, 0, width, height);
    const auto image = Source8Bit();
    const ResampleKernelType kernel = PreviewKernel(method, image->Bounds(), request);
    // With kernel -1, Done is returned without writing the destination and without an entry in
    // previewKernels.
    if (kernel < 0)
        return QMResult::Done;
    {
        std::lock_guard lock(mutex);
        previewKernels.push_back(kernel);
    }
    // The empty deleter keeps the shared_ptr from deleting the caller's image; the image must
    // outlive Resize.
    Resize(std::shared_ptr<Image<unsigned char>>(destination, [](Image<unsigned char>*) {}), image, request, kernel);
    return QMResult::Done;
}

QMResult TestHostAdapter::GetScaledSourcePixels(QMImageBuffer* destination, int width, int height, int)
{
    const QMResult answer = Log("GetScaledSourcePixels");
    if (answer != QMResult::Done)
        return answer;
    PixelLayout layout;
    GetPixelLayout(layout);
    // Method is ignored and Triangle is always used; GetPixelLayout is logged twice, once here and
    // once in Source8Bit.
    Resize(std::make_shared<Image<unsigned char>>(layout, *destination), Source8Bit(), PixelRect(0, 0, width, height),
           ResampleKernel::Triangle);
    return QMResult::Done;
}

QMResult TestHostAdapter::PutResultPixels(QMImageBuffer* tile)
{
    const QMResult answer = Log("PutResultPixels");
    if (answer != QMResult::Done)
        return answer;
    if (!MatchesImage(*tile))
        return QMResult::Failed;
    {
        std::lock_guard lock(mutex);
        // Rectangles are recorded only for tiles that passed the checks, and in the order they
        // arrived.
        writtenRects.push_back(tile->bounds);
    }
    CopyOverlappingPixels(*result, *tile);
    return QMResult::Done;
}

bool TestHostAdapter::IsAbortRequested()
{
    Log("IsAbortRequested");
    // The count includes this poll: with pollsBeforeCancel 2, polls 1 and 2 answer false and poll
    // 3 true; a negative value turns the limit off.
    const int polls = CallCount("IsAbortRequested");
    return cancelRequested || (pollsBeforeCancel >= 0 && polls > pollsBeforeCancel);
}

void TestHostAdapter::ReportProgress(double fraction)
{
    // Log takes the mutex on its own, so the lock here is taken only after Log has released it.
    Log("ReportProgress");
    std::lock_guard lock(mutex);
    progress.push_back(fraction);
}

void TestHostAdapter::GetPixelLayout(PixelLayout& layout)
{
    Log("GetPixelLayout");
    // A single-sample image gets a layout of its own, without alpha.
    if (source->samplesPerPixel == 1)
        layout = PixelLayout::Make(4, 1, false);
    else
        layout = PixelLayout::Make(0, 3, source->samplesPerPixel == 4);
}

quintptr TestHostAdapter::GetParentWindowHandle()
{
    Log("GetParentWindowHandle");
    return 0;
}

QWidget* TestHostAdapter::GetParentWidget()
{
    Log("GetParentWidget");
    return nullptr;
}

void TestHostAdapter::ConvertColor(int fromModel, const HostColor& in, int toModel, HostColor& out)
{
    Log("ConvertColor");
    ConvertHostColor(fromModel, in, toModel, out);
}

QMResult TestHostAdapter::PickColor(int&, HostColor&)
{
    const QMResult answer = Log("PickColor");
    // An injected code passes through; otherwise the picker always ends as Cancelled.
    return answer != QMResult::Done ? answer : QMResult(QMResult::Cancelled);
}

void TestHostAdapter::GetForegroundColor(int& model, HostColor& colour)
{
    Log("GetForegroundColor");
    model = HostColor::ModelRgb;
    std::fill(colour.components, colour.components + 3, 170);
}

void TestHostAdapter::GetBackgroundColor(int& model, HostColor& colour)
{
    Log("GetBackgroundColor");
    model = HostColor::ModelRgb;
    std::fill(colour.components, colour.components + 3, 85);
}

bool TestHostAdapter::CanOutputToNewLayer()
{
    Log("CanOutputToNewLayer");
    return false;
}

int TestHostAdapter::HostQueryA()
{
    Log("HostQueryA");
    return 0;
}

void TestHostAdapter::HostNotice()
{
    Log("HostNotice");
}

bool TestHostAdapter::GetRenderContextFlag()
{
    Log("GetRenderContextFlag");
    return renderContextFlag;
}

bool TestHostAdapter::HostAppliesIntensity()
{
    Log("HostAppliesIntensity");
    return appliesIntensity;
}

void TestHostAdapter::ConvertToMonitorColors(Image<unsigned char>& image, unsigned char* output)
{
    Log("ConvertToMonitorColors");
    // With no output buffer the call is only logged.
    if (!output)
        return;
    // The colours stay; they are written as 32-bit ARGB words, row after row without padding.
    const PixelRect& bounds = image.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            const unsigned char* in = image.Address(x, y);
            // An image without alpha gives 255. Pixel (10, 20, 30) from ColorStart is written as
            // bytes 30, 20, 10, 255.
            const unsigned char alpha = image.hasAlpha ? in[image.Layout().AlphaIndex()] : 255;
            const int c = image.Layout().ColorStart();
            output[0] = in[c + 2];
            output[1] = in[c + 1];
            output[2] = in[c];
            output[3] = alpha;
            // Output must hold 4 * width * height bytes, with each row following the last
            // directly.
            output += 4;
        }
    }
}

bool TestHostAdapter::HasHostParameters()
{
    Log("HasHostParameters");
    return false;
}

bool TestHostAdapter::IsBatch()
{
    Log("IsBatch");
    return false;
}

int TestHostAdapter::GetImageCount()
{
    Log("GetImageCount");
    return 1;
}

int TestHostAdapter::GetImageIndex()
{
    Log("GetImageIndex");
    // Answers the imageIndex field rather than 0.
    return imageIndex;
}

bool TestHostAdapter::NextImage(bool)
{
    // There is never a next image, so a run over the images stops after the current one.
    Log("NextImage");
    return false;
}

int TestHostAdapter::HostQueryB()
{
    Log("HostQueryB");
    return 0;
}

void TestHostAdapter::SetImageParameters(const ParameterMap&)
{
    // The parameters are only logged, never stored.
    Log("SetImageParameters");
}

int TestHostAdapter::HostQueryC()
{
    Log("HostQueryC");
    return 1;
}

bool TestHostAdapter::ConnectPyramidCompleted(QObject*)
{
    Log("ConnectPyramidCompleted");
    // Returns false, with receiver left untouched.
    return false;
}

void TestHostAdapter::BuildImagePyramid()
{
    // Only the call is logged; no pyramid is built, so destroying one is likewise just logged.
    Log("BuildImagePyramid");
}

void TestHostAdapter::DestroyImagePyramid()
{
    Log("DestroyImagePyramid");
}
