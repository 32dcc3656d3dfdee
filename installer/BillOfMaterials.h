#pragma once

#include "installer/BomEntry.h"

#include <QList>
#include <QString>

#include <optional>

// The bill of materials: resource "BOM_FILE_TYPE"/"BOM_FILE", UTF-16LE text without a byte-order
// mark, one line per file "<name>:<most significant half> <least significant half>", each line
// ended by a line feed.

// The resource as text, up to its first NUL; none when it is missing.
std::optional<QString> BillOfMaterialsText();

// The lines of more than four characters that end in a line feed, in order; empty when the
// resource is missing.
QList<BomEntry> LoadBillOfMaterials();

// The name before the first ":" and the two decimal numbers after it (0 for one that can't be read).
BomEntry ParseBomEntry(const QString& line);

// One line "<name> version a.b.c.d" per entry, each ended by a line feed.
QString BillOfMaterialsReport(const QList<BomEntry>& entries);
