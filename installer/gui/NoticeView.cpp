/*
 * Builds a notice page from one rich-text string of the table. Activated links go to the browser
 * through the user prompts, and a filter on the label keeps Enter for the link.
 */
#include "installer/gui/NoticeView.h"

#include "gui/UserPrompts.h"
#include "system/Resources.h"

#include <QKeyEvent>
#include <QLabel>
#include <QUrl>

NoticeView::NoticeView(QWidget* parent, int noticeId)
    : SubViewImpl(parent)
    , notice(new QLabel(LoadResourceString(noticeId), this))
{
    notice->setObjectName(QStringLiteral("1024"));
    notice->setTextFormat(Qt::RichText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Tab focus lets the keyboard reach the link inside the label.
    notice->setFocusPolicy(Qt::TabFocus);
    notice->resize(width(), 50);
    AddControl(notice, AnchorRecord::TopLeftRight(150, 7, 7));
    connect(notice, &QLabel::linkActivated, this,
            [](const QString& address) { UserPrompts::Current().OpenWebAddress(QUrl(address)); });
    notice->installEventFilter(this);
}

bool NoticeView::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the focused link opens it rather than acting as the window's Next.
    if (watched == notice && event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key to the label as a key press instead of
        // matching it against shortcuts.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            event->accept();
    }
    return SubViewImpl::eventFilter(watched, event);
}
