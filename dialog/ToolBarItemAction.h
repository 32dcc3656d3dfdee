#pragma once

#include <QPointer>
#include <QWidgetAction>

// A toolbar item made of a widget. In the toolbar it shows the widget; when the toolbar is too
// narrow for it, the toolbar's overflow menu lists the action itself as an ordinary entry with its
// own text, icon and submenu, so that what the widget does stays reachable.
class ToolBarItemAction : public QWidgetAction
{
    Q_OBJECT

public:
    ToolBarItemAction(QWidget* item, const QString& text, QObject* parent);

protected:
    // The widget for the toolbar; nothing for a menu, which then shows the entry.
    QWidget* createWidget(QWidget* parent) override;

private:
    QPointer<QWidget> item;
};
