#pragma once

#include "installer/InstallerStrings.h"
#include "installer/gui/NoticeView.h"

// The page for a user who may not install: the installer must run as root.
class NotAdminView : public NoticeView
{
public:
    explicit NotAdminView(QWidget* parent)
        : NoticeView(parent, StringNotAllowedNotice)
    {
    }
};
