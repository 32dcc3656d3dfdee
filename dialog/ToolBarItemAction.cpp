/*
 * Hands its one widget to the first toolbar that asks for it; menus, and any toolbar once the
 * widget sits in one, get no widget.
 */
#include "dialog/ToolBarItemAction.h"

#include <QToolBar>

ToolBarItemAction::ToolBarItemAction(QWidget* item, const QString& text, QObject* parent)
    : QWidgetAction(parent)
    , item(item)
{
    setText(text);
}

QWidget* ToolBarItemAction::createWidget(QWidget* parent)
{
    // A widget shows in one toolbar only.
    if (!item || qobject_cast<QToolBar*>(item->parentWidget()) || !qobject_cast<QToolBar*>(parent))
        return nullptr;
    item->setParent(parent);
    return item;
}
