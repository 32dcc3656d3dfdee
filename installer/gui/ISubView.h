#pragma once

class QWidget;

namespace QuillmarkGui {

// A page of the installer's wizard: a child widget of the main window that the window shows in
// its page area while the page's state is current.
class ISubView
{
public:
    virtual ~ISubView() = default;

    virtual QWidget* GetWindow() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace QuillmarkGui
