#pragma once

#include "installer/gui/SubViewImpl.h"

// A notice page: one text of the string table with a link to the maker's support page, which
// opens in the browser.
class NoticeView : public QuillmarkGui::SubViewImpl
{
public:
    NoticeView(QWidget* parent, int noticeId);
};
