#pragma once

#include "installer/gui/SubViewImpl.h"

class QLabel;

// A notice page: one text of the string table with a link to the maker's support page, which
// opens in the browser on a click, or on Enter while the link has the keyboard focus.
class NoticeView : public QuillmarkGui::SubViewImpl
{
public:
    NoticeView(QWidget* parent, int noticeId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* notice;
};
