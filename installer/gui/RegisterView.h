#pragma once

#include "installer/gui/AnchorRecord.h"
#include "installer/gui/ISubView.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;

// The registration offer shown after a successful installation: a short document and a button
// that opens the registration web page.
class RegisterView : public QWidget, public QuillmarkGui::ISubView
{
public:
    explicit RegisterView(QWidget* parent);

    QWidget* GetWindow() override { return this; }
    // Shows the page without moving the focus.
    void Show() override { show(); }
    void Hide() override { hide(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* document;
    QPushButton* registerNow;
    AnchorRecord documentAnchor;
    AnchorRecord buttonAnchor;
};

// Opens the maker's registration web page in the browser.
void OpenRegistrationPage();
