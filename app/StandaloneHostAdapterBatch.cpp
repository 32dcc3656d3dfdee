// The batch: every listed file is loaded again, given its stored parameters, rendered at its own
// depth and saved over its file; failures are collected in the batch log.
#include "app/StandaloneHostAdapter.h"

#include "app/BaseGraphicsApplication.h"
#include "filter/IGeneralFilter.h"
#include "gui/UserPrompts.h"
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"

#include <QApplication>
#include <QFileInfo>

#include <new>

QMResult StandaloneHostAdapter::ProcessAllImages(IGeneralFilter* filter)
{
    log.clear();
    QMResult result = QMResult::Done;
    emit BatchStarted(GetImageCount());
    ReleaseCurrentImage();
    for (int i = 0; i < GetImageCount(); ++i) {
        emit BatchProgress(i);
        if (!LoadImageAt(i, false))
            continue;
        const ImageRecord& record = images.at(i);
        emit FileStarted(QFileInfo(record.path).fileName());
        filter->SetParameters(record.parameters);
        PrepareResultBuffer();
        result = filter->Render();
        // Every tile of the next render overwrites what this result holds.
        if (imageFile->result)
            spareResult = imageFile->result;
        if (result == QMResult::Done)
            SaveCurrentImage();
        else if (result != QMResult::Cancelled)
            LogRenderFailure(images.at(i).path, result);
        // The next load needs room for its image; this one is done with.
        ReleaseCurrentImage();
    }
    spareResult.reset();
    ReportProgress(1.0);
    emit BatchProgress(GetImageCount());
    if (!log.isEmpty())
        UserPrompts::Current().ShowBatchLog(QApplication::activeWindow(), BaseGraphicsApplication::ProductName(), log);
    return result;
}

// Readies the result buffer that the render's first write-back takes while the pool is idle, before
// the render's tasks take its threads; without the memory that write-back reports it.
void StandaloneHostAdapter::PrepareResultBuffer()
{
    try {
        spareResult = ResultBufferForLoadedImage();
    } catch (const std::bad_alloc&) {
    }
}

void StandaloneHostAdapter::SaveCurrentImage()
{
    const QString path = images.at(currentIndex).path;
    try {
        imageFile->Save(path);
    } catch (const ImageIOException& failure) {
        log += tr("Unable to save '%1': %2\n").arg(path, failure.message);
    } catch (const std::bad_alloc&) {
        log += tr("Unable to save '%1': Ran out of memory.\n").arg(path);
    } catch (...) {
        log += tr("Unable to save '%1'. Please verify that it is a valid TIFF image.").arg(path) + "\n";
    }
}

// A failed render leaves its file as it was; without an entry the batch would look successful.
void StandaloneHostAdapter::LogRenderFailure(const QString& path, QMResult result)
{
    if (result == QMResult::OutOfMemory)
        log += tr("Unable to process '%1': Ran out of memory.\n").arg(path);
    else
        log += tr("Unable to process '%1': The operation failed.\n").arg(path);
}

// Drops the pyramid, the working source and the current image with its file object.
void StandaloneHostAdapter::ReleaseCurrentImage()
{
    DestroyImagePyramid();
    workingSource.reset();
    imageFile.reset();
    loadedImage.reset();
}
