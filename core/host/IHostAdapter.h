#pragma once

#include "core/support/QMResult.h"

#include <QString>
#include <QtGlobal>

struct HostColor;
class ParameterMap;
struct PixelLayout;
class PixelRect;
class QMImageBuffer;
class QObject;
class QWidget;
template <typename T>
class Image;

// Every service a filter gets from its host. The operations are called on the GUI thread, except
// GetImageBounds, GetImageIndex and HostAppliesIntensity, which a render driver asks once per
// render on its own thread and hands to the tasks, and ConvertColor, which render tasks call from
// worker threads; a host answers those without touching state a render changes.
class IHostAdapter
{
public:
    virtual QString GetProgramFolder() = 0;
    virtual QString GetHostFolder() = 0;
    // 1 or 2 for the image to be rendered.
    virtual int GetBytesPerChannel() = 0;
    // Bounds of the whole host image; fills bounds and returns it.
    virtual PixelRect& GetImageBounds(PixelRect& bounds) = 0;
    virtual QString GetDocumentName() = 0;
    virtual void GetSelectionBounds(PixelRect& bounds) = 0;
    virtual void GetFilterBounds(PixelRect& bounds) = 0;
    virtual bool HasSelectionMask() = 0;
    // Fills mask (one sample a pixel) with the selection strength: 255 or 32768 is full.
    virtual QMResult GetSelectionMask(PixelRect maskBounds, QMImageBuffer* mask) = 0;
    // Copies the host pixels inside destination's bounds; pixels outside the image are left alone.
    virtual QMResult GetSourcePixels(QMImageBuffer* destination) = 0;
    virtual QMResult GetPreviewSourcePixels(Image<unsigned char>* destination, int width, int height, int method) = 0;
    virtual QMResult GetScaledSourcePixels(QMImageBuffer* destination, int width, int height, int method) = 0;
    // Writes the tile's pixels that lie inside the host image into the host's result.
    virtual QMResult PutResultPixels(QMImageBuffer* tile) = 0;
    virtual bool IsAbortRequested() = 0;
    virtual void ReportProgress(double fraction) = 0;
    virtual void GetPixelLayout(PixelLayout& layout) = 0;
    virtual quintptr GetParentWindowHandle() = 0;
    virtual QWidget* GetParentWidget() = 0;
    // Colour models: 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 Gray. A pair the host does not convert leaves
    // out untouched.
    virtual void ConvertColor(int fromModel, const HostColor& in, int toModel, HostColor& out) = 0;
    virtual QMResult PickColor(int& model, HostColor& colour) = 0;
    virtual void GetForegroundColor(int& model, HostColor& colour) = 0;
    virtual void GetBackgroundColor(int& model, HostColor& colour) = 0;
    virtual bool CanOutputToNewLayer() = 0;
    virtual int HostQueryA() = 0;
    virtual void HostNotice() = 0;
    virtual bool GetRenderContextFlag() = 0;
    // True when the host itself blends the filter result by the overall intensity.
    virtual bool HostAppliesIntensity() = 0;
    virtual void ConvertToMonitorColors(Image<unsigned char>& image, unsigned char* output) = 0;
    virtual bool HasHostParameters() = 0;
    virtual bool IsBatch() = 0;
    virtual int GetImageCount() = 0;
    // 0-based index of the current image of the batch.
    virtual int GetImageIndex() = 0;
    virtual bool NextImage(bool prepare) = 0;
    virtual int HostQueryB() = 0;
    virtual void SetImageParameters(const ParameterMap& parameters) = 0;
    virtual int HostQueryC() = 0;
    virtual ~IHostAdapter() = default;
    virtual bool ConnectPyramidCompleted(QObject* receiver) = 0;
    virtual void BuildImagePyramid() = 0;
    virtual void DestroyImagePyramid() = 0;
};
