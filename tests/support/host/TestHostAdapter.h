#pragma once

#include "core/host/IHostAdapter.h"
#include "core/image/QMImageBuffer.h"
#include "core/support/PixelRect.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An in-memory host for tests and benchmarks: one 8-bit or 16-bit gray, RGB or RGBA image with a
// separate result image, exchanged by whole rows like the standalone program's host, an optional
// selection mask, a thread-safe log of the operations called, cancellation
// after a chosen number of polls and injected result codes. Colour conversion follows the
// standalone program's arithmetic and may be called from any thread. The preview's sources are
// scaled with the standalone program's kernels; monitor colours are the image's own.
class TestHostAdapter : public IHostAdapter
{
public:
    // width x height pixels at the origin; bytesPerChannel 1 or 2, samplesPerPixel 1 (gray), 3 (RGB)
    // or 4 (RGBA).
    // Source and result samples start at 0.
    TestHostAdapter(int width, int height, int bytesPerChannel, int samplesPerPixel);

    int SourceSample(int x, int y, int k) const;
    int ResultSample(int x, int y, int k) const;
    void FillSource(const std::function<int(int x, int y, int k)>& value);

    // Answers of the simple operations.
    void SetBytesPerChannelAnswer(int bytes) { bytesPerChannelAnswer = bytes; }
    void SetSelectionBounds(const PixelRect& bounds) { selectionBounds = bounds; }
    void SetFilterBounds(const PixelRect& bounds) { filterBounds = bounds; }
    void SetImageIndex(int index) { imageIndex = index; }
    void SetHostAppliesIntensity(bool applies) { appliesIntensity = applies; }
    void SetRenderContextFlag(bool flag) { renderContextFlag = flag; }
    void SetDocumentName(const QString& name) { documentName = name; }
    // Gives the host a selection mask whose sample at (x, y) is strength(x, y).
    void SetSelectionMask(std::function<int(int x, int y)> strength);

    // IsAbortRequested answers false to the first polls calls and true from then on.
    void CancelAfterPolls(int polls) { pollsBeforeCancel = polls; }
    // Every later poll answers true; callable from any thread.
    void RequestCancel() { cancelRequested = true; }

    // From its fromCall-th call on (counting from 1), operation answers code; for the operations
    // that give a result.
    void InjectResult(const std::string& operation, int code, int fromCall = 1);

    std::vector<std::string> Calls() const;
    int CallCount(const std::string& operation) const;
    // The bounds of every buffer given to PutResultPixels, in order.
    std::vector<PixelRect> WrittenRects() const;
    std::vector<double> ReportedProgress() const;
    // The kernel of every GetPreviewSourcePixels call that resampled, in order.
    std::vector<int> PreviewKernels() const;

    QString GetProgramFolder() override;
    QString GetHostFolder() override;
    int GetBytesPerChannel() override;
    PixelRect& GetImageBounds(PixelRect& bounds) override;
    QString GetDocumentName() override;
    void GetSelectionBounds(PixelRect& bounds) override;
    void GetFilterBounds(PixelRect& bounds) override;
    bool HasSelectionMask() override;
    QMResult GetSelectionMask(PixelRect maskBounds, QMImageBuffer* mask) override;
    QMResult GetSourcePixels(QMImageBuffer* destination) override;
    QMResult GetPreviewSourcePixels(Image<unsigned char>* destination, int width, int height, int method) override;
    QMResult GetScaledSourcePixels(QMImageBuffer* destination, int width, int height, int method) override;
    QMResult PutResultPixels(QMImageBuffer* tile) override;
    bool IsAbortRequested() override;
    void ReportProgress(double fraction) override;
    void GetPixelLayout(PixelLayout& layout) override;
    quintptr GetParentWindowHandle() override;
    QWidget* GetParentWidget() override;
    void ConvertColor(int fromModel, const HostColor& in, int toModel, HostColor& out) override;
    QMResult PickColor(int& model, HostColor& colour) override;
    void GetForegroundColor(int& model, HostColor& colour) override;
    void GetBackgroundColor(int& model, HostColor& colour) override;
    bool CanOutputToNewLayer() override;
    int HostQueryA() override;
    void HostNotice() override;
    bool GetRenderContextFlag() override;
    bool HostAppliesIntensity() override;
    void ConvertToMonitorColors(Image<unsigned char>& image, unsigned char* output) override;
    bool HasHostParameters() override;
    bool IsBatch() override;
    int GetImageCount() override;
    int GetImageIndex() override;
    bool NextImage(bool prepare) override;
    int HostQueryB() override;
    void SetImageParameters(const ParameterMap& parameters) override;
    int HostQueryC() override;
    bool ConnectPyramidCompleted(QObject* receiver) override;
    void BuildImagePyramid() override;
    void DestroyImagePyramid() override;

private:
    struct Injection
    {
        int code;
        int fromCall;
    };

    // Logs the call and answers its injected code, or 0.
    QMResult Log(const std::string& operation);
    // Whether a buffer has the image's depth and samples per pixel.
    bool MatchesImage(const QMImageBuffer& buffer) const;
    // The image in 8 bits, as the preview reads it.
    std::shared_ptr<Image<unsigned char>> Source8Bit();

    std::shared_ptr<QMImageBuffer> source;
    std::shared_ptr<QMImageBuffer> result;
    PixelRect selectionBounds;
    PixelRect filterBounds;
    int bytesPerChannelAnswer;
    int imageIndex = 0;
    bool appliesIntensity = false;
    bool renderContextFlag = false;
    QString documentName = QStringLiteral("test.tif");
    std::function<int(int, int)> maskStrength;
    int pollsBeforeCancel = -1;
    std::atomic<bool> cancelRequested = false;

    mutable std::mutex mutex; // guards everything below
    std::vector<std::string> calls;
    std::map<std::string, Injection> injections;
    std::vector<PixelRect> writtenRects;
    std::vector<double> progress;
    std::vector<int> previewKernels;
};
