/*
 * Reads the bill of materials resource as UTF-16 text, splits it into lines and parses each line
 * into a name and two version halves. LoadBillOfMaterials goes through BillOfMaterialsText and
 * then ParseBomEntry; BillOfMaterialsReport only formats the entries it is given.
 */
#include "installer/BillOfMaterials.h"

#include "system/Resources.h"

#include <QTextStream>

std::optional<QString> BillOfMaterialsText()
{
    const uchar* data = nullptr;
    qint64 size = 0;
    // Any nonzero result is treated as a missing resource.
    if (LoadResourceData(QStringLiteral("BOM_FILE_TYPE"), QStringLiteral("BOM_FILE"), &data, &size) != 0)
        return std::nullopt;
    // size counts bytes, so halving it gives UTF-16 code units; an odd last byte is dropped.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), size / 2);
    if (const qsizetype end = text.indexOf(QChar(u'\0')); end >= 0)
        text.truncate(end);
    return text;
}

QList<BomEntry> LoadBillOfMaterials()
{
    const std::optional<QString> text = BillOfMaterialsText();
    if (!text)
        return {};
    QList<BomEntry> entries;
    QStringList lines = text->split(u'\n');
    // The piece after the last line feed is always dropped: "a:1 2\nb" keeps only "a:1 2".
    lines.removeLast(); // not ended by a line feed
    for (const QString& line : lines) {
        if (line.size() > 4)
            entries.append(ParseBomEntry(line));
    }
    return entries;
}

BomEntry ParseBomEntry(const QString& line)
{
    BomEntry entry;
    const qsizetype colon = line.indexOf(u':');
    entry.fileName = colon < 0 ? line : line.left(colon);
    if (colon < 0)
        return entry;
    QString rest = line.mid(colon + 1);
    QTextStream stream(&rest);
    // A number that fails to parse leaves the stream failed, so a bad first half also zeroes the
    // second.
    stream >> entry.mostSignificant;
    if (stream.status() != QTextStream::Ok)
        entry.mostSignificant = 0;
    stream >> entry.leastSignificant;
    if (stream.status() != QTextStream::Ok)
        entry.leastSignificant = 0;
    return entry;
}

QString BillOfMaterialsReport(const QList<BomEntry>& entries)
{
    QString report;
    for (const BomEntry& entry : entries) {
        // Each half splits into its high and low 16 bits: mostSignificant 65539 prints as 1.3.
        report += QStringLiteral("%1 version %2.%3.%4.%5\n")
                      .arg(entry.fileName)
                      .arg(entry.mostSignificant / 65536)
                      .arg(entry.mostSignificant % 65536)
                      .arg(entry.leastSignificant / 65536)
                      .arg(entry.leastSignificant % 65536);
    }
    return report;
}
