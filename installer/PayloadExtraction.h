#pragma once

#include "installer/IInstallProgressEventSink.h"
#include "installer/InstallSession.h"
#include "installer/ZipEntry.h"

#include <QString>
#include <QtGlobal>

class InstallManifest;

// Extracts the payload resource "TYPE_ZIP_FILE"/<resourceName> into the target folder, entry by
// entry under the overwrite rule (every entry when alwaysOverwrite), with the progress events of an
// installation. Each file written and each folder created is recorded in the manifest when one is
// given. Failed entries, and entries placed but not recorded, go to the session and an error event;
// the result stays 0. A missing payload gives the resource lookup's code, an unreadable one 0x40000.
int ExtractPayload(const QString& resourceName, InstallSession& session, const QString& targetFolder,
                   IInstallProgressEventSink* sink, bool* wroteFile, bool alwaysOverwrite,
                   InstallManifest* manifest = nullptr);

// The overwrite rule. A file listed in the bill of materials is written unless its installed
// version is newer than the listed one; an unlisted file is written unless the installed file was
// changed later than the entry. Everything is written when the bill of materials is missing.
bool ShouldWriteFile(const QString& installedPath, const ZipEntry& entry);

// The version stamped into a program: 0, 2 when the file is missing, 1812 when it carries no version.
int GetFileVersion(const QString& path, quint32* mostSignificant, quint32* leastSignificant);
