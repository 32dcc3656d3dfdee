/*
 * Shows a label and a combo box in a 1:3 row. Each change of the current entry reports that
 * entry's data, and a user pick also asks for an undo step. A value pushed in is matched by data
 * first, then taken as an entry number.
 */
#include "controls/ListBoxControl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

ListBoxControl::ListBoxControl(int key, const QString& label, const QString& toolTip)
    : ParameterControl(key)
    , list(new QComboBox)
{
    list->setToolTip(toolTip);
    connect(list, SIGNAL(currentIndexChanged(int)), this, SLOT(OnSelectionChanged(int)));
    connect(list, SIGNAL(activated(int)), this, SLOT(OnActivated(int)));
    auto* caption = new QLabel(label);
    caption->setToolTip(toolTip);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption, 1);
    layout->addWidget(list, 3);
    setLayout(layout);
}

void ListBoxControl::AddItem(int value, const QString& text)
{
    list->addItem(text, value);
}

void ListBoxControl::OnSelectionChanged(int newIndex)
{
    // currentIndexChanged also fires for setCurrentIndex from SetValueWithKey, so a loaded value
    // that changes the entry is reported; index -1 reports 0.
    emit ValueChanged(key, list->itemData(newIndex).toInt());
}

void ListBoxControl::OnActivated(int)
{
    emit AddUndoStep();
}

void ListBoxControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    const int found = list->findData(val);
    if (found >= 0) {
        list->setCurrentIndex(found);
        return;
    }
    const int number = val.toInt();
    // Example with three entries: value 2 selects index 1, value 3 selects index 0, and value 0
    // selects -1, leaving nothing selected.
    list->setCurrentIndex(number < list->count() ? number - 1 : 0);
}
