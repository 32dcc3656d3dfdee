/*
 * Builds the error value the preview tiles send to the scene: the code is stored, a translated
 * message is looked up for the two known failure codes, and a UTF-8 copy of the message backs
 * what().
 */
#include "preview/PreviewErrorException.h"

#include "core/support/QMResult.h"

#include <QCoreApplication>

namespace {

QString MessageFor(int code)
{
    switch (code) {
    case QMResult::Failed:
        return QCoreApplication::translate(
            "Preview", "A general error occurred during previewing.  Restarting the application may fix the problem.");
    case QMResult::OutOfMemory:
        return QCoreApplication::translate("Preview",
                                           "The filter ran out of available memory while rendering the preview image.");
    default:
        return {};
    }
}

} // namespace

PreviewErrorException::PreviewErrorException(int code)
    : code(code)
    , message(MessageFor(code))
    , utf8(message.toUtf8())
{
}
