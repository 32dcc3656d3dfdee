#pragma once

#include "core/parameters/ParameterMap.h"

#include <QList>

#include <optional>

// The filter dialog's history of whole parameter maps, oldest first. The position counts how many
// steps the current entry lies behind the newest one: -1 while empty.
class UndoStack
{
public:
    // Appends a copy of map as the newest, current entry, dropping the redo entries; nothing when
    // map equals the current entry. True when recorded.
    bool Record(const ParameterMap& map);
    // The older or newer entry, which becomes current; none at the end of the history.
    std::optional<ParameterMap> StepBack();
    std::optional<ParameterMap> StepForward();

    int Position() const { return position; }
    const QList<ParameterMap>& Entries() const { return entries; }

private:
    const ParameterMap& Current() const { return entries[entries.size() - 1 - position]; }

    QList<ParameterMap> entries;
    int position = -1;
};
