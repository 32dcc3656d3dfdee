#include "installer/gui/NoticeView.h"

#include "gui/UserPrompts.h"
#include "system/Resources.h"

#include <QLabel>
#include <QUrl>

NoticeView::NoticeView(QWidget* parent, int noticeId)
    : SubViewImpl(parent)
{
    auto* notice = new QLabel(LoadResourceString(noticeId), this);
    notice->setObjectName(QStringLiteral("1024"));
    notice->setTextFormat(Qt::RichText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    notice->setFocusPolicy(Qt::TabFocus);
    notice->resize(width(), 50);
    AddControl(notice, AnchorRecord::TopLeftRight(150, 7, 7));
    connect(notice, &QLabel::linkActivated, this,
            [](const QString& address) { UserPrompts::Current().OpenWebAddress(QUrl(address)); });
}
