/*
 * Keeps an undo history of whole parameter maps and steps back or forward through it, beeping when
 * there is no entry to go to. Applying an entry raises undoInProgress so that AddStepToUndoStack
 * ignores changes made while the entry is applied. It then selects the entry's setting in the user
 * or factory tree.
 */
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "dialog/FilterDialog.h"
#include "filter/GeneralFilter.h"

void FilterDialog::AddStepToUndoStack()
{
    // Steps requested as a side effect of undo, redo or a pushed map are not recorded.
    if (undoInProgress || loading)
        return;
    undoStack.Record(CurrentMap());
}

void FilterDialog::Undo()
{
    if (const std::optional<ParameterMap> entry = undoStack.StepBack())
        ApplyUndoEntry(*entry);
    else
        beep();
}

void FilterDialog::Redo()
{
    if (const std::optional<ParameterMap> entry = undoStack.StepForward())
        ApplyUndoEntry(*entry);
    else
        beep();
}

void FilterDialog::ApplyUndoEntry(const ParameterMap& entry)
{
    undoInProgress = true;
    // The entry's modified flag is read before SetParameters and written into the current map
    // afterwards, so the flag the map ends with is the entry's.
    const bool modified = GetBoolParameter(entry, KeySEmo);
    run->SetParameters(entry);
    CurrentMap().insert(KeySEmo, modified);
    UpdateWindowTitle();
    undoInProgress = false;
    // This runs after undoInProgress is cleared.
    ShowCurrentSettingInTree();
}

SettingsTreeBase* FilterDialog::OwningTree() const
{
    return GetBoolParameter(CurrentMap(), KeySEus) ? userTree : factoryTree;
}

void FilterDialog::ShowCurrentSettingInTree()
{
    SettingsTreeBase* tree = OwningTree();
    if (!tree)
        return;
    const bool modified = GetBoolParameter(CurrentMap(), KeySEmo);
    // An unmodified setting is loaded again from the tree. A modified one only has its name and
    // category written, and is then deselected.
    tree->SelectSettingLater(GetStringParameter(CurrentMap(), KeySEca), GetStringParameter(CurrentMap(), KeySEna),
                             !modified, modified);
}
