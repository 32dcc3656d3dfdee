#pragma once

#include "platform/OpenFolder.h"

#include <QString>

// The hidden files that saves of a photo write beside it: "." + the photo's name + ".velarix-save-"
// + six letters or digits (PendingFile), the photo's name cut short, at a whole character, where the
// whole would not fit the folder's limit. The saving process holds an exclusive lock on its file
// until the file has replaced the photo; a process killed between giving the finished file its
// hidden name and renaming it over the photo leaves the file behind, unlocked.

// The fixed part of the hidden files' names for the photo of that name in the open folder.
QString SaveFilePrefix(const OpenFolder& folder, const QString& photo);

// Removes the files of exactly that form beside the photo of that name in the open folder that
// belong to the user this process saves as (its effective user) and can be locked at once: those no
// living save is writing. Files of other forms, of other owners or behind symbolic links stay.
void RemoveSaveLeftovers(const OpenFolder& folder, const QString& photo);
