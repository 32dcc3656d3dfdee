/*
 * Loads and prepares the standalone host's current image. Each file is loaded into a fresh ImageIO
 * object, which replaces the current one only when the load succeeds. An optional prepare step
 * then builds the 8-bit working source and starts its pyramid. Load failures go to a warning box
 * or to the log, depending on prepare. The folder, document and window queries answer from the
 * application path, the current file and the parent widget.
 */
#include "app/StandaloneHostAdapter.h"

#include "app/X11MonitorProfileProvider.h"
#include "core/image/ImageRectOperations.h"
#include "gui/UserPrompts.h"
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"

#include <QCoreApplication>
#include <QWidget>

#include <new>

StandaloneHostAdapter::StandaloneHostAdapter()
    : monitorProfiles(std::make_shared<X11MonitorProfileProvider>())
{
}

StandaloneHostAdapter::~StandaloneHostAdapter()
{
    // The pyramid member is declared first, so it is destroyed after the buffers released here.
    log.clear();
    images.clear();
    imageFile.reset();
    workingSource.reset();
    loadedImage.reset();
}

void StandaloneHostAdapter::SetFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        images.append(ImageRecord {path, ParameterMap()});
}

bool StandaloneHostAdapter::LoadImageAt(int index, bool prepare)
{
    if (index < 0 || index >= images.size())
        return false;
    // Using a separate object means a failed load leaves imageFile, loadedImage and currentIndex
    // as they were.
    auto file = std::make_shared<ImageIO>();
    const QString path = images.at(index).path;
    try {
        file->Load(path);
    } catch (const ImageIOException& failure) {
        ReportLoadFailure(tr("Unable to load '%1': %2").arg(path, failure.message), prepare);
        return false;
    } catch (const std::bad_alloc&) {
        ReportLoadFailure(tr("Unable to load '%1': Ran out of memory.").arg(path), prepare);
        return false;
    } catch (...) {
        ReportLoadFailure(tr("Unable to load '%1'. Please verify that it is a valid TIFF image.").arg(path), prepare);
        return false;
    }
    // The old image's pyramid is cancelled before the new file and image take its place.
    currentIndex = index;
    DestroyImagePyramid();
    imageFile = file;
    loadedImage = file->image;
    if (prepare)
        PrepareSourceBuffer();
    return true;
}

// A load while the dialog steps is reported at once in a box; other loads are collected in the log.
void StandaloneHostAdapter::ReportLoadFailure(const QString& text, bool prepare)
{
    if (prepare)
        UserPrompts::Current().Warning(nullptr, QString(), text);
    else
        log += text + "\n";
}

void StandaloneHostAdapter::PrepareSourceBuffer()
{
    PixelLayout layout;
    GetPixelLayout(layout);
    PixelRect rect;
    GetSelectionBounds(rect);
    // An 8-bit image is viewed in place. A 16-bit image is converted into a new 8-bit image over
    // the selection bounds.
    if (loadedImage && loadedImage->bytesPerChannel == 1) {
        // A view that keeps the loaded pixels alive as long as it exists.
        std::shared_ptr<QMImageBuffer> pixels = loadedImage;
        // The deleter captures pixels, so the loaded buffer outlives the view even if loadedImage
        // is replaced.
        workingSource = std::shared_ptr<Image<unsigned char>>(new Image<unsigned char>(layout, *pixels),
                                                              [pixels](Image<unsigned char>* view) { delete view; });
    } else if (loadedImage && loadedImage->bytesPerChannel == 2) {
        auto reduced = std::make_shared<Image<unsigned char>>(layout, rect);
        const Image<unsigned short> source(layout, *loadedImage);
        ConvertRect16To8(source, *reduced, rect);
        workingSource = reduced;
    }
    BuildImagePyramid();
}

bool StandaloneHostAdapter::NextImage(bool prepare)
{
    // Past the end, the index is restored. With 3 images and currentIndex 2, it goes to 3, back to
    // 2, and the call returns false.
    ++currentIndex;
    if (currentIndex >= GetImageCount()) {
        --currentIndex;
        return false;
    }
    return LoadImageAt(currentIndex, prepare);
}

void StandaloneHostAdapter::SetImageParameters(const ParameterMap& parameters)
{
    // An out-of-range index stores nothing.
    if (currentIndex >= 0 && currentIndex < images.size())
        images[currentIndex].parameters = parameters;
}

bool StandaloneHostAdapter::ConnectPyramidCompleted(QObject* receiver)
{
    // A string-based connect returns false, for example when the receiver has no such slot.
    return static_cast<bool>(connect(&pyramid, SIGNAL(PyramidCompleted()), receiver, SLOT(ForceReloadOfImages())));
}

void StandaloneHostAdapter::BuildImagePyramid()
{
    // With no working source, such as after a load without prepare, no pyramid is built.
    if (workingSource)
        pyramid.Build(workingSource);
}

void StandaloneHostAdapter::DestroyImagePyramid()
{
    pyramid.Cancel();
}

QString StandaloneHostAdapter::GetProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString StandaloneHostAdapter::GetHostFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString StandaloneHostAdapter::GetDocumentName()
{
    return imageFile ? imageFile->fileName : QString();
}

quintptr StandaloneHostAdapter::GetParentWindowHandle()
{
    // Returns 0 until SetParentWidget has been given a widget.
    return parentWidget ? static_cast<quintptr>(parentWidget->winId()) : 0;
}

QWidget* StandaloneHostAdapter::GetParentWidget()
{
    return parentWidget;
}
