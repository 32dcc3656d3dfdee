#pragma once

#include "installer/InstallerStrings.h"
#include "installer/gui/NoticeView.h"

// The page of a failed installation.
class ErrorView : public NoticeView
{
public:
    explicit ErrorView(QWidget* parent)
        : NoticeView(parent, StringFailureNotice)
    {
    }
};
