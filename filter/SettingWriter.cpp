/*
 * Writes a parameter map as a setting XML document. The root `setting` carries the product, the
 * filter class and version 1.0, followed by a `languages` block built from SEls, SElc and SEld and
 * a `parameters` block holding every other key as text. The document is always composed into a
 * QString first. The string form returns it as it is, while the file form swaps in a UTF-16
 * declaration, encodes it little-endian with a byte-order mark and hands the bytes to
 * SafeFileWriter in one call. The forms without a class name take it from CurrentGeneralFilter.
 */
#include "filter/SettingWriter.h"

#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/ParameterRegistry.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "filter/SafeFileWriter.h"

#include <QXmlStreamWriter>

#include <optional>

namespace {

// This must equal what writeStartDocument puts at the start of a QString target, since
// SettingFileBytes cuts exactly that many characters before prepending FileDeclaration.
const QString StringDeclaration = QStringLiteral("<?xml version=\"1.0\"?>");
const QString FileDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");

bool IsLanguageKey(int key)
{
    // These six keys are kept out of the parameters block. SEls, SElc and SEld go to the languages
    // block, and SEna, SEca and SEde are not written because reading derives them again.
    return key == KeySEna || key == KeySEca || key == KeySEde || key == KeySEls || key == KeySElc || key == KeySEld;
}

void WriteLanguages(QXmlStreamWriter& writer, const ParameterMap& map)
{
    const QVariantMap names = map.value(KeySEls).toMap();
    const QVariantMap categories = map.value(KeySElc).toMap();
    const QVariantMap descriptions = map.value(KeySEld).toMap();
    writer.writeStartElement(QStringLiteral("languages"));
    // One `lang` element is written per locale in SEls, in the map's sorted key order. A locale
    // that only SElc or SEld holds is not written, and a missing category or description becomes
    // an empty attribute.
    for (auto name = names.constBegin(); name != names.constEnd(); ++name) {
        writer.writeEmptyElement(QStringLiteral("lang"));
        writer.writeAttribute(QStringLiteral("locale"), name.key());
        writer.writeAttribute(QStringLiteral("name"), name.value().toString());
        writer.writeAttribute(QStringLiteral("category"), categories.value(name.key()).toString());
        writer.writeAttribute(QStringLiteral("desc"), descriptions.value(name.key()).toString());
    }
    writer.writeEndElement();
}

void WriteParameters(QXmlStreamWriter& writer, const ParameterMap& map)
{
    writer.writeStartElement(QStringLiteral("parameters"));
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        const int key = entry.key();
        if (IsLanguageKey(key)) {
            continue;
        }
        // A registered display name goes before the element as an XML comment; the readers look
        // only at start elements and pass over it.
        const QString displayName = ParameterRegistry::GetName(key);
        if (!displayName.isEmpty()) {
            writer.writeComment(displayName);
        }
        writer.writeStartElement(QStringLiteral("param"));
        writer.writeAttribute(QStringLiteral("keyid"), QString::number(key));
        // Every value is written as text, and ReadParam converts it back by the key's registered
        // type.
        writer.writeCharacters(GetStringParameter(map, key));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

std::optional<QString> SettingDocument(const ParameterMap& map, const QString& filterClassName)
{
    QString document;
    QXmlStreamWriter writer(&document);
    WriteSettingXml(writer, map, filterClassName);
    if (writer.hasError()) {
        return std::nullopt;
    }
    return document;
}

// The file form: byte-order mark, the declaration naming UTF-16, every 16-bit unit little-endian.
QByteArray SettingFileBytes(const QString& document)
{
    // mid drops the short declaration written for a string target and puts the UTF-16 one in its
    // place; the rest of the document is unchanged.
    const QString text = FileDeclaration + document.mid(StringDeclaration.size());
    QByteArray bytes;
    // Two bytes for the mark plus two for each UTF-16 unit; a surrogate pair is two units and so
    // four bytes.
    bytes.reserve(2 + 2 * text.size());
    bytes.append('\xFF').append('\xFE');
    for (const QChar unit : text) {
        // Low byte first: the unit U+00E9 becomes the bytes E9 00.
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return bytes;
}

std::optional<QString> CurrentFilterClassName()
{
    // Both the run and its filter may be absent, and either case gives no class name.
    if (!CurrentGeneralFilter || !CurrentGeneralFilter->GetFilter()) {
        return std::nullopt;
    }
    return CurrentGeneralFilter->GetFilter()->GetClassName();
}

} // namespace

bool WriteSettingFile(const QString& filePath, const ParameterMap& map)
{
    const std::optional<QString> filterClassName = CurrentFilterClassName();
    // Without a current filter nothing is written and the answer is false.
    return filterClassName && WriteSettingFile(filePath, map, *filterClassName);
}

bool SettingToXmlString(QString* out, const ParameterMap& map)
{
    const std::optional<QString> filterClassName = CurrentFilterClassName();
    return filterClassName && SettingToXmlString(out, map, *filterClassName);
}

bool WriteSettingFile(const QString& filePath, const ParameterMap& map, const QString& filterClassName)
{
    // A default SafeFileWriter; the four-argument form lets a caller supply its own.
    SafeFileWriter fileWriter;
    return WriteSettingFile(filePath, map, filterClassName, fileWriter);
}

bool WriteSettingFile(const QString& filePath, const ParameterMap& map, const QString& filterClassName,
                      SafeFileWriter& fileWriter)
{
    const std::optional<QString> document = SettingDocument(map, filterClassName);
    // When composing the document fails, no file is touched.
    return document && fileWriter.WriteWhole(filePath, SettingFileBytes(*document));
}

bool SettingToXmlString(QString* out, const ParameterMap& map, const QString& filterClassName)
{
    const std::optional<QString> document = SettingDocument(map, filterClassName);
    if (!document) {
        return false;
    }
    *out = *document;
    return true;
}

void WriteSettingXml(QXmlStreamWriter& writer, const ParameterMap& map, const QString& filterClassName)
{
    // Auto-formatting puts each element on its own line, but a `param`'s text still follows its
    // start tag directly, which is where ReadParam looks for it.
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("setting"));
    writer.writeAttribute(QStringLiteral("set"), ProductName());
    writer.writeAttribute(QStringLiteral("filter"), filterClassName);
    // QString::number(1.0) gives "1", which HasCurrentVersion reads back as 1.0.
    writer.writeAttribute(QStringLiteral("qmxml_version"), QString::number(1.0));
    WriteLanguages(writer, map);
    WriteParameters(writer, map);
    writer.writeEndElement();
    writer.writeEndDocument();
}
