/*
 * Writes and reads the curve document. CurveFileBytes puts each channel's text into an indented
 * XML writer and then turns every line break into CR LF. ReadCurveFile walks the start elements
 * and counts the root and every channel element whose index attribute matches, passing that
 * element's text to the curve set.
 */
#include "controls/CurveFile.h"

#include "curves/CurveSetData.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QByteArray CurveFileBytes(const CurveSetData& curves)
{
    QString document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("tone_curve"));
    for (int channel = 0; channel < CurveSetData::ChannelCount; ++channel) {
        writer.writeStartElement(QStringLiteral("channel"));
        writer.writeAttribute(QStringLiteral("index"), QString::number(channel));
        writer.writeCharacters(curves.ChannelToText(channel));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // The writer ends lines with LF only, so replacing them after writing gives CR LF on every
    // line; no break follows the root's end element, so none ends the document.
    document.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The text is encoded with the locale's 8-bit codec.
    return document.toLocal8Bit();
}

bool ReadCurveFile(const QByteArray& bytes, CurveSetData& curves)
{
    QXmlStreamReader reader(bytes);
    int recognised = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("characteristic_curve") || name == QLatin1String("tone_curve")) {
            ++recognised;
            continue;
        }
        if (name != QLatin1String("channel"))
            continue;
        const QString index = reader.attributes().value(QStringLiteral("index")).toString();
        for (int channel = 0; channel < CurveSetData::ChannelCount; ++channel) {
            if (index == QString::number(channel)) {
                // The token after the start element is taken as its text, so a channel element
                // holding no text hands ChannelFromText an empty string.
                reader.readNext();
                curves.ChannelFromText(channel, reader.text().toString());
                ++recognised;
                break;
            }
        }
    }
    // Every match counts, duplicates included: four channel elements without a recognised root
    // reach only 4, and an index such as "4" is not counted.
    return !reader.hasError() && recognised == 5;
}
