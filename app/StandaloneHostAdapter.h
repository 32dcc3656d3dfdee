#pragma once

#include "app/ImageRecord.h"
#include "core/host/IHostAdapter.h"
#include "core/image/Image.h"
#include "core/resample/ImagePyramid.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class IGeneralFilter;
class ImageIO;
class MonitorProfileProvider;
class QWidget;

// The standalone program's host: the listed files and the parameters stored with each, the
// current image loaded from its file, its 8-bit working source for the dialog and that source's
// pyramid. It reports the batch's progress by signals and holds the cancel flag that ends renders.
class StandaloneHostAdapter : public QObject, public IHostAdapter
{
    Q_OBJECT

public:
    StandaloneHostAdapter();
    ~StandaloneHostAdapter() override;

    // The program's window, parent of the filter dialog; not owned, null until main sets it.
    void SetParentWidget(QWidget* widget) { parentWidget = widget; }

    // Where ConvertToMonitorColors finds the monitor's profile; the X display's by default.
    void SetMonitorProfileProvider(std::shared_ptr<MonitorProfileProvider> provider)
    {
        monitorProfiles = std::move(provider);
    }

    // Appends one record per path, in order, each with a fresh map.
    void SetFiles(const QStringList& paths);
    // Makes image index the current image. With prepare, also makes its working source and starts
    // its pyramid. A failure is reported (in the log without prepare, in a warning box with it)
    // and leaves the previous image current.
    bool LoadImageAt(int index, bool prepare);
    // Makes the working source from the loaded image and builds its pyramid.
    void PrepareSourceBuffer();

    // The batch over every listed file: the result of the last render that ran, 0 when none ran.
    QMResult ProcessAllImages(IGeneralFilter* filter);
    // Saves the current image over its listed path; a failure becomes an entry of the log.
    void SaveCurrentImage();

    const QList<ImageRecord>& Records() const { return images; }
    const QString& Log() const { return log; }
    const std::shared_ptr<QMImageBuffer>& LoadedImage() const { return loadedImage; }
    const std::shared_ptr<Image<unsigned char>>& WorkingSource() const { return workingSource; }
    const ImagePyramid& Pyramid() const { return pyramid; }
    const std::shared_ptr<ImageIO>& ImageFile() const { return imageFile; }

    QString GetProgramFolder() override;
    QString GetHostFolder() override;
    int GetBytesPerChannel() override;
    PixelRect& GetImageBounds(PixelRect& bounds) override;
    QString GetDocumentName() override;
    void GetSelectionBounds(PixelRect& bounds) override;
    void GetFilterBounds(PixelRect& bounds) override;
    bool HasSelectionMask() override { return false; }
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
    bool CanOutputToNewLayer() override { return false; }
    int HostQueryA() override { return 0; }
    void HostNotice() override { }
    bool GetRenderContextFlag() override { return false; }
    bool HostAppliesIntensity() override { return false; }
    void ConvertToMonitorColors(Image<unsigned char>& image, unsigned char* output) override;
    bool HasHostParameters() override { return false; }
    bool IsBatch() override { return images.size() > 1; }
    int GetImageCount() override { return static_cast<int>(images.size()); }
    int GetImageIndex() override { return currentIndex; }
    bool NextImage(bool prepare) override;
    int HostQueryB() override { return 0; }
    void SetImageParameters(const ParameterMap& parameters) override;
    int HostQueryC() override { return 1; }
    bool ConnectPyramidCompleted(QObject* receiver) override;

signals:
    // The batch over fileCount files starts; filesDone of them are processed.
    void BatchStarted(int fileCount);
    void BatchProgress(int filesDone);
    // The batch works on the file of this name (without folder); fraction of its render is done.
    void FileStarted(const QString& fileName);
    void FileProgress(double fraction);

public slots:
    void BuildImagePyramid() override;
    void DestroyImagePyramid() override;
    // Sets the cancel flag: every render from now on ends as cancelled. Nothing clears it.
    void RequestAbort() { abortRequested = true; }

private:
    void ReportLoadFailure(const QString& entry, bool prepare);
    void LogRenderFailure(const QString& path, QMResult result);
    void ReleaseCurrentImage();
    void PrepareResultBuffer();
    std::shared_ptr<QMImageBuffer> ResultBufferForLoadedImage();

    ImagePyramid pyramid;
    QWidget* parentWidget = nullptr;
    bool abortRequested = false;
    std::shared_ptr<QMImageBuffer> loadedImage;
    std::shared_ptr<Image<unsigned char>> workingSource;
    std::shared_ptr<ImageIO> imageFile;
    // While a batch runs: a result buffer readied for the loaded image, or the one of the file
    // before, which the next file of the same size and depth renders into instead of fresh memory
    // whose pages the kernel must clear. The render's first write-back takes it.
    std::shared_ptr<QMImageBuffer> spareResult;
    QList<ImageRecord> images;
    int currentIndex = 0;
    QString log;
    std::shared_ptr<MonitorProfileProvider> monitorProfiles;
};
