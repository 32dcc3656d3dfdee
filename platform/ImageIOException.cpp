/*
 * Turns failure codes into translated messages. Both constructors end in the text constructor,
 * which keeps the QString for display and a UTF-8 copy whose bytes what() returns.
 */
#include "platform/ImageIOException.h"

#include <QCoreApplication>

namespace {
const char* TextForCode(int code)
{
    switch (code) {
    case 0:
        // QT_TRANSLATE_NOOP only marks the text for extraction; translation happens in the
        // constructor, under the same "QObject" context.
        return QT_TRANSLATE_NOOP("QObject", "Unsupported image format.");
    case 1:
        return QT_TRANSLATE_NOOP("QObject", "Error reading image. Another process may be working on the image.");
    case 2:
        return QT_TRANSLATE_NOOP("QObject", "Image IO Error.");
    case 3:
        return QT_TRANSLATE_NOOP("QObject", "The image may be corrupt.");
    case 4:
        return QT_TRANSLATE_NOOP("QObject", "Only 3 channel RGB images are supported.");
    case 5:
        return QT_TRANSLATE_NOOP("QObject", "Unsupported bit depth.");
    case 6:
        return QT_TRANSLATE_NOOP(
            "QObject", "Image Compression not supported by this version of the TIFF library. Please update libtiff");
    case 7:
        return QT_TRANSLATE_NOOP("QObject",
                                 "Unable to write image. Please make sure it is not open in another application.");
    default:
        return QT_TRANSLATE_NOOP("QObject", "General Image IO error.");
    }
}
} // namespace

// When no translation is installed, translate returns the English source text.
ImageIOException::ImageIOException(int code)
    : ImageIOException(QCoreApplication::translate("QObject", TextForCode(code)))
{
}

ImageIOException::ImageIOException(const QString& text)
    : message(text)
    , utf8(text.toUtf8())
{
}

// The pointer stays valid only while this exception object lives.
const char* ImageIOException::what() const noexcept
{
    return utf8.constData();
}
