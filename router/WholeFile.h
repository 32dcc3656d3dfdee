#pragma once

#include "router/ResultCode.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Whole-file reads and writes of the router.

// The largest setting file the router reads.
constexpr qint64 MaxSettingFileBytes = 16 * 1024 * 1024;

// Reads the existing file whole: failure when it cannot be opened, is larger than
// MaxSettingFileBytes or cannot be read completely. An empty file gives no bytes.
ResultCode ReadWholeFile(const QString& path, QByteArray* bytes);

// Writes folder/name whole; replaces an existing file only when overwrite is set. The path
// written is given even on failure.
ResultCode WriteWholeFile(const QString& folder, const QString& name, const QByteArray& bytes, bool overwrite,
                          QString* path);

// Writes the bytes into a new file beside the target and renames it over the target only when it
// is complete, so a failed write never damages what the target held. An existing target without
// any write permission bit is not replaced; without overwrite no existing target is. The new
// file gets the given permission bits, else the default ones of a new file.
ResultCode ReplaceFile(const QString& path, const QByteArray& bytes, bool overwrite,
                       std::optional<mode_t> mode = std::nullopt);
