#pragma once

#include "core/IHostAdapter.h"
#include "core/QMImageBuffer.h"

#include <functional>
#include <memory>

// A lean in-memory host for benchmarks: one 8-bit or 16-bit RGB or RGBA source image and a
// result image of the same layout, exchanged by whole rows like the standalone program's host.
// It keeps no call log, has no selection mask and never asks to cancel; every other answer is
// that of TestHostAdapter.
class MemoryHostAdapter : public IHostAdapter
{
public:
    // width x height pixels at the origin; bytesPerChannel 1 or 2, samplesPerPixel 3 or 4.
    // Source and result samples start at 0.
    MemoryHostAdapter(int width, int height, int bytesPerChannel, int samplesPerPixel);
    MemoryHostAdapter(const MemoryHostAdapter&) = delete;
    MemoryHostAdapter& operator=(const MemoryHostAdapter&) = delete;

    void FillSource(const std::function<int(int x, int y, int k)>& value);
    int ResultSample(int x, int y, int k) const;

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
    std::shared_ptr<QMImageBuffer> source;
    std::shared_ptr<QMImageBuffer> result;
};
