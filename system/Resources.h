#pragma once

#include <QBuffer>
#include <QHash>
#include <QString>

#include <memory>

// The running program's resources: Qt resources ":/<type>/<name>" stored uncompressed, and the
// program's string table.

// Hands out the resource's bytes in place (they live as long as the program): 0, 1814 when the
// resource is missing, 1812 when it is empty or stored compressed.
int LoadResourceData(const QString& type, const QString& name, const uchar** data, qint64* size = nullptr);

// A copy of the resource in a buffer open for reading: 0, or the code of LoadResourceData with
// 0x80070000 set.
int LoadResourceStream(const QString& type, const QString& name, std::unique_ptr<QBuffer>* stream);

// The program's string table, set once at start-up by the program that owns it.
void SetResourceStringTable(QHash<int, QString> table);

// The text of the id in the string table; empty for an unknown id.
QString LoadResourceString(int id);
