#pragma once

#include <QString>

// The folder last chosen for the sibling product "Glimmerbox 4000", kept in the user record
// "Software\Quillmark\Sortwick\1.0" as "Glimmerbox 4000 Folder".

// True and the folder when one is remembered; false with an empty folder when none is, or when the
// record cannot be read, which is said on stderr.
bool ReadRememberedFolder(QString* folder);

// Remembers the folder; a failed write is not reported.
void WriteRememberedFolder(const QString& folder);
