/*
 * Reads the version stamped into a program: ReadFileVersion takes the package-metadata note, cuts
 * it at its first NUL, parses that as JSON and hands the "version" text to ParseVersion, which
 * checks the four parts and packs them.
 */
#include "system/FileVersion.h"

#include "system/ElfNote.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

constexpr quint32 PackageMetadataNoteType = 0xcafe1a7e;

std::optional<FileVersion> ParseVersion(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    quint32 parts[4];
    for (int i = 0; i < 4; ++i) {
        parts[i] = match.captured(i + 1).toUInt();
        // Five digits reach 99999, more than the 16 bits each part gets, so 70000 matches the
        // pattern but is refused here.
        if (parts[i] > 0xffff)
            return std::nullopt;
    }
    return FileVersion {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

} // namespace

std::optional<FileVersion> ReadFileVersion(const QString& path)
{
    const std::optional<QByteArray> note = ReadElfNote(path, "FDO", PackageMetadataNoteType);
    if (!note)
        return std::nullopt;
    // The linker ends the text with a NUL and pads the note with more.
    const qsizetype end = note->indexOf('\0');
    const QByteArray json = end < 0 ? *note : note->left(end);
    // Text that is not a JSON object gives an empty object, so the version text is empty and
    // ParseVersion answers none.
    const QJsonObject metadata = QJsonDocument::fromJson(json).object();
    return ParseVersion(metadata.value(QStringLiteral("version")).toString());
}
