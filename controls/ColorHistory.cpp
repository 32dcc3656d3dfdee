/*
 * Keeps the shared colour history in the settings store: the constructor reads and the destructor
 * writes one colour text per key, and Add shifts the entries.
 */
#include "controls/ColorHistory.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString Group = QStringLiteral("ColorHistory");

} // namespace

ColorHistory::ColorHistory()
{
    QSettings settings;
    settings.beginGroup(Group);
    for (int index = 0; index < Size; ++index)
        entries[index].FromText(settings.value(QStringLiteral("%1").arg(index), QString()).toString());
}

ColorHistory::~ColorHistory()
{
    QSettings settings;
    settings.beginGroup(Group);
    for (int index = 0; index < Size; ++index)
        settings.setValue(QStringLiteral("%1").arg(index), entries[index].ToText());
}

void ColorHistory::Add(const QMColor& colour)
{
    // Entries 0 to 4 move to 1 to 5 and the old entry 5 is dropped.
    std::shift_right(entries.begin(), entries.end(), 1);
    entries[0] = colour;
}
