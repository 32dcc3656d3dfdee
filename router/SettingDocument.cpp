#include "router/SettingDocument.h"

#include <QXmlStreamReader>

namespace {

bool IsTrimmedCharacter(QChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QString TrimmedValue(QStringView value)
{
    while (!value.isEmpty() && IsTrimmedCharacter(value.front()))
        value = value.mid(1);
    while (!value.isEmpty() && IsTrimmedCharacter(value.back()))
        value.chop(1);
    return value.toString();
}

// The reader turns CR LF and a lone CR into LF, also inside CDATA. Walks the normalised text back
// from the section's end in the source (offset just past "]]>") and returns the source's own text of
// the section; the reader's text when the section is not found there as such (as when it came from
// an entity).
QString StoredCData(const QString& source, qint64 end, const QString& normalised)
{
    const QLatin1StringView opening("<![CDATA[");
    qsizetype at = end - 3;
    if (at < 0 || QStringView(source).mid(at, 3) != QLatin1StringView("]]>"))
        return normalised;
    for (qsizetype i = normalised.size() - 1; i >= 0; --i) {
        if (at <= 0)
            return normalised;
        const QChar stored = source.at(at - 1);
        if (normalised.at(i) == '\n' && stored == '\n' && at >= 2 && source.at(at - 2) == '\r')
            at -= 2;
        else if (normalised.at(i) == '\n' && stored == '\r')
            at -= 1;
        else if (normalised.at(i) == stored)
            at -= 1;
        else
            return normalised;
    }
    if (at < opening.size() || QStringView(source).mid(at - opening.size(), opening.size()) != opening)
        return normalised;
    return source.mid(at, end - 3 - at);
}

} // namespace

bool SettingDocument::Parse(const QString& text)
{
    rootName.clear();
    attributes.clear();
    firstCData.clear();
    bool cdataFound = false;
    int depth = 0;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0) {
                rootName = reader.qualifiedName().toString();
                attributes = reader.attributes();
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters && reader.isCDATA() && depth == 1 && !cdataFound) {
            cdataFound = true;
            firstCData = StoredCData(text, reader.characterOffset(), reader.text().toString());
        }
    }
    return !reader.hasError() && !rootName.isEmpty();
}

QString SettingDocument::Attribute(const QString& name) const
{
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.qualifiedName() == name)
            return TrimmedValue(attribute.value());
    }
    return QString();
}
