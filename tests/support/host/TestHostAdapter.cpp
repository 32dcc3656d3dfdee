#include "tests/support/host/TestHostAdapter.h"

#include "core/host/ColorModels.h"
#include "core/host/HostColor.h"
#include "core/host/HostPixelCopy.h"
#include "core/image/PixelLayout.h"
#include "core/image/QMImageBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

unsigned char* SampleAddress(const QMImageBuffer& buffer, int x, int y, int k)
{
    return PixelAddress(buffer, x, y) + k * buffer.bytesPerChannel;
}

int ReadSample(const QMImageBuffer& buffer, int x, int y, int k)
{
    const unsigned char* address = SampleAddress(buffer, x, y, k);
    if (buffer.bytesPerChannel == 1)
        return *address;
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
    const auto sample = static_cast<unsigned short>(value);
    std::memcpy(address, &sample, sizeof sample);
}

// Calls visit(x, y) for every pixel of rect, rows top to bottom.
template <typename Visit>
void ForEachPixel(const PixelRect& rect, Visit visit)
{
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

} // namespace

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
    ForEachPixel(source->bounds, [&](int x, int y) {
        for (int k = 0; k < source->samplesPerPixel; ++k)
            WriteSample(*source, x, y, k, value(x, y, k));
    });
}

void TestHostAdapter::SetSelectionMask(std::function<int(int x, int y)> strength)
{
    maskStrength = std::move(strength);
}

void TestHostAdapter::InjectResult(const std::string& operation, int code, int fromCall)
{
    std::lock_guard lock(mutex);
    injections[operation] = {code, fromCall};
}

std::vector<std::string> TestHostAdapter::Calls() const
{
    std::lock_guard lock(mutex);
    return calls;
}

int TestHostAdapter::CallCount(const std::string& operation) const
{
    std::lock_guard lock(mutex);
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

QMResult TestHostAdapter::Log(const std::string& operation)
{
    std::lock_guard lock(mutex);
    calls.push_back(operation);
    const auto injection = injections.find(operation);
    if (injection == injections.end())
        return QMResult::Done;
    const auto callNumber = std::count(calls.begin(), calls.end(), operation);
    return callNumber >= injection->second.fromCall ? injection->second.code : QMResult::Done;
}

bool TestHostAdapter::MatchesImage(const QMImageBuffer& buffer) const
{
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
    return QStringLiteral("test.tif");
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
    return static_cast<bool>(maskStrength);
}

QMResult TestHostAdapter::GetSelectionMask(PixelRect maskBounds, QMImageBuffer* mask)
{
    const QMResult answer = Log("GetSelectionMask");
    if (answer != QMResult::Done)
        return answer;
    if (mask->bytesPerChannel != 1 && mask->bytesPerChannel != 2)
        return QMResult::Failed;
    ForEachPixel(mask->bounds, [&](int x, int y) {
        WriteSample(*mask, x, y, 0, maskStrength ? maskStrength(x, y) : (mask->bytesPerChannel == 1 ? 255 : 32768));
    });
    return QMResult::Done;
}

QMResult TestHostAdapter::GetSourcePixels(QMImageBuffer* destination)
{
    const QMResult answer = Log("GetSourcePixels");
    if (answer != QMResult::Done)
        return answer;
    if (!MatchesImage(*destination))
        return QMResult::Failed;
    CopyOverlappingPixels(*destination, *source);
    return QMResult::Done;
}

QMResult TestHostAdapter::GetPreviewSourcePixels(Image<unsigned char>*, int, int, int)
{
    return Log("GetPreviewSourcePixels");
}

QMResult TestHostAdapter::GetScaledSourcePixels(QMImageBuffer*, int, int, int)
{
    return Log("GetScaledSourcePixels");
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
        writtenRects.push_back(tile->bounds);
    }
    CopyOverlappingPixels(*result, *tile);
    return QMResult::Done;
}

bool TestHostAdapter::IsAbortRequested()
{
    Log("IsAbortRequested");
    const int polls = CallCount("IsAbortRequested");
    return cancelRequested || (pollsBeforeCancel >= 0 && polls > pollsBeforeCancel);
}

void TestHostAdapter::ReportProgress(double fraction)
{
    Log("ReportProgress");
    std::lock_guard lock(mutex);
    progress.push_back(fraction);
}

void TestHostAdapter::GetPixelLayout(PixelLayout& layout)
{
    Log("GetPixelLayout");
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

void TestHostAdapter::ConvertToMonitorColors(Image<unsigned char>&, unsigned char*)
{
    Log("ConvertToMonitorColors");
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
    return imageIndex;
}

bool TestHostAdapter::NextImage(bool)
{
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
    return false;
}

void TestHostAdapter::BuildImagePyramid()
{
    Log("BuildImagePyramid");
}

void TestHostAdapter::DestroyImagePyramid()
{
    Log("DestroyImagePyramid");
}
