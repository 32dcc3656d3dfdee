#pragma once

#include <QString>

// Values of freedesktop desktop entries.

// A path as one argument of an Exec key: quoted, with the characters that quoting reserves
// escaped and "%" doubled.
QString QuotedExecArgument(const QString& path);

// A string value: backslashes and control characters escaped.
QString EscapedValue(const QString& value);
