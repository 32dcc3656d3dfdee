/*
 * Builds the registration page as a plain widget rather than a SubViewImpl, so it places its
 * document and button itself at each resize and its Show leaves the focus alone. The document
 * comes from an HTML resource, and the button opens the registration address from the string
 * table.
 */
#include "installer/gui/RegisterView.h"

#include "gui/UserPrompts.h"
#include "installer/InstallerStrings.h"
#include "installer/gui/ApplyAnchor.h"
#include "system/Resources.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QTextBrowser>
#include <QUrl>

namespace {

// The registration document: an HTML resource.
QString RegistrationText()
{
    const uchar* data = nullptr;
    qint64 size = 0;
    // On a failed load the document is empty.
    if (LoadResourceData(QStringLiteral("TYPE_HTML"), QStringLiteral("REGISTER_TEXT"), &data, &size) != 0)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(data), size);
}

} // namespace

RegisterView::RegisterView(QWidget* parent)
    : QWidget(parent)
    , document(new QTextBrowser(this))
    , registerNow(new QPushButton(LoadResourceString(StringRegisterNow), this))
{
    document->setObjectName(QStringLiteral("1023"));
    // No frame and an unfilled viewport let the document show the page's background.
    document->setFrameShape(QFrame::NoFrame);
    document->viewport()->setAutoFillBackground(false);
    // The browser follows no link by itself.
    document->setOpenLinks(false);
    document->setHtml(RegistrationText());
    document->resize(225, 200);
    registerNow->setObjectName(QStringLiteral("1008"));
    registerNow->resize(100, 24);
    documentAnchor = AnchorRecord::TopLeftRight(16, 7, 7);
    buttonAnchor.top = 220;
    buttonAnchor.anchoredTop = true;
    buttonAnchor.centredHorizontally = true;
    connect(registerNow, &QPushButton::clicked, this, &OpenRegistrationPage);
    // Starts hidden, like the other pages.
    hide();
}

void RegisterView::resizeEvent(QResizeEvent* event)
{
    PlaceByAnchor(documentAnchor, document, event->size().width(), event->size().height());
    PlaceByAnchor(buttonAnchor, registerNow, event->size().width(), event->size().height());
}

void OpenRegistrationPage()
{
    UserPrompts::Current().OpenWebAddress(QUrl(LoadResourceString(StringRegistrationAddress)));
}
