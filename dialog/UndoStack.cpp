/*
 * Keeps a history of parameter maps in which the position, counted back from the newest entry,
 * picks the current one.
 */
#include "dialog/UndoStack.h"

bool UndoStack::Record(const ParameterMap& map)
{
    if (position == -1) {
        position = 0;
        entries.append(map);
        return true;
    }
    if (map == Current())
        return false;
    // Example: entries A, B, C at position 1 (current B); recording D removes C and appends D,
    // leaving A, B, D at position 0.
    while (position > 0 && entries.size() > 1) {
        entries.removeLast();
        --position;
    }
    position = 0;
    entries.append(map);
    return true;
}

std::optional<ParameterMap> UndoStack::StepBack()
{
    if (position + 1 >= entries.size())
        return std::nullopt;
    ++position;
    return Current();
}

std::optional<ParameterMap> UndoStack::StepForward()
{
    if (position < 1)
        return std::nullopt;
    --position;
    return Current();
}
