#pragma once

#include "installer/gui/AnchorRecord.h"
#include "installer/gui/ISubView.h"

#include <QList>
#include <QPair>
#include <QWidget>

namespace QuillmarkGui {

// Base of the wizard's pages: a hidden child of the main window whose controls are placed by
// their anchors whenever the page is resized.
class SubViewImpl : public QWidget, public ISubView
{
public:
    explicit SubViewImpl(QWidget* parent);

    QWidget* GetWindow() override { return this; }
    // Shows the page and gives it the focus.
    void Show() override;
    void Hide() override;

protected:
    // Places the control by the record at every resize of the page.
    void AddControl(QWidget* control, const AnchorRecord& record);
    // The size in pixels of a control laid out in units of the pages' layout grid: a quarter of
    // the message font's average letter width by an eighth of its height.
    static QSize TemplateSize(int widthUnits, int heightUnits);

    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QPair<QWidget*, AnchorRecord>> anchors;
};

} // namespace QuillmarkGui
