#pragma once

#include <QString>

// Removes from the folder the private copies that records changes of ended processes left there
// (a change killed before its replace): the files named as such a copy or as its lock
// (RecordsCopyName) that are regular files of this user, not links, and whose process cannot be
// found. A copy of a process that lives, or of one that cannot be told to have ended, stays. The
// folder is opened once, and every name is judged and removed in that folder. Nothing that fails
// here is an error of the caller's: a folder that cannot be looked through or a copy that cannot
// be removed is said once on stderr.
void RemoveEndedRecordsCopies(const QString& folder);
