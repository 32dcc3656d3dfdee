#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The description of the first note of the given owner and type in the note sections of a
// 64-bit little-endian ELF file; none for a file that is not such an ELF file, lacks the note or
// is cut short anywhere in its headers or notes.
std::optional<QByteArray> ReadElfNote(const QString& path, const QByteArray& owner, quint32 type);
