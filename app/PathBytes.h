#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Paths as the file system holds them: bytes, which the program carries as text only where they are
// UTF-8, the one form QFile::encodeName turns back into the same bytes. A name of other bytes (an
// old archive's Latin-1, say) would come back as another name, so it is refused by name instead.

// The path the bytes name as text that gives back exactly these bytes; nothing where they are not
// UTF-8.
std::optional<QString> PathFromBytes(const QByteArray& bytes);

// The bytes as a line shows them: what is UTF-8 as it is, every other byte as \xHH.
QString EscapedBytes(const QByteArray& bytes);

// The local files that a dropped "text/uri-list" names, each as the bytes of its path (its
// percent-encoding undone); other addresses and comment lines are skipped.
QList<QByteArray> LocalPathsOfUriList(const QByteArray& list);

// The line that says why the file of the path is left out: its name is not UTF-8.
QString NotUtf8Line(const QByteArray& path);
