#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A program's file version a.b.c.d as two 32-bit halves: a * 65536 + b and c * 65536 + d.
struct FileVersion
{
    quint32 mostSignificant = 0;
    quint32 leastSignificant = 0;

    bool operator==(const FileVersion&) const = default;
};

// The version that velarix_program_version stamped into a program: the "version" a.b.c.d of the
// freedesktop package-metadata note (owner "FDO"), each part 0 to 65535. None for a file that is not
// ELF, has no such note or a version of another form.
std::optional<FileVersion> ReadFileVersion(const QString& path);
