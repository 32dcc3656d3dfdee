/*
 * Turns a setting file into facts for routing: the bytes are read whole, decoded from UTF-16 with
 * a mark and parsed as XML, and the root's attributes are checked as plain names before any folder
 * is made. ExtractOldStyleSetting parses the file again by itself, so it needs only the path and a
 * folder.
 */
#include "router/SettingFileReader.h"

#include "router/ProductFolder.h"
#include "router/SettingDocument.h"
#include "router/WholeFile.h"

namespace {

const QString SettingRoot = QStringLiteral("setting");
const QString OldStyleRoot = QStringLiteral("oldstyle_setting");

ResultCode ParseSettingFile(const QString& path, SettingDocument* document)
{
    QByteArray bytes;
    QString text;
    if (ReadWholeFile(path, &bytes) != ResultCode::Success || DecodeUtf16(bytes, &text) != ResultCode::Success)
        return ResultCode::Failure;
    return document->Parse(text) ? ResultCode::Success : ResultCode::Failure;
}

} // namespace

ResultCode ReadSettingFile(const QString& path, SettingFileInfo* info)
{
    *info = SettingFileInfo();
    SettingDocument document;
    if (ParseSettingFile(path, &document) != ResultCode::Success)
        return ResultCode::Failure;
    if (document.RootName() == OldStyleRoot)
        info->oldStyle = true;
    else if (document.RootName() != SettingRoot)
        return ResultCode::Failure;
    info->set = document.Attribute(QStringLiteral("set"));
    info->filter = document.Attribute(QStringLiteral("filter"));
    info->name = document.Attribute(QStringLiteral("name"));
    // Checked before MakeProductFolder so that a set such as ".." or "a/b" can never place the
    // folder outside the product's tree.
    if (!IsPlainFileName(info->set) || !IsPlainFileName(info->filter))
        return ResultCode::Failure;
    if (info->oldStyle && !IsPlainFileName(info->name)) {
        info->nameRefused = true;
        return ResultCode::Failure;
    }
    // No folder is made here, so targetFolder stays empty.
    if (info->set == SiblingProductSet) {
        info->siblingProduct = true;
        return ResultCode::Success;
    }
    return MakeProductFolder(info->set, info->filter, &info->targetFolder);
}

ResultCode ExtractOldStyleSetting(const QString& path, const QString& targetFolder, QString* written)
{
    SettingDocument document;
    if (ParseSettingFile(path, &document) != ResultCode::Success || document.RootName() != OldStyleRoot)
        return ResultCode::Failure;
    const QString name = document.Attribute(QStringLiteral("name"));
    if (!IsPlainFileName(name))
        return ResultCode::Failure;
    const QString payload = document.FirstCData();
    QByteArray bytes(payload.size(), Qt::Uninitialized);
    // Only the low byte of each character is kept: U+0141 becomes 0x41.
    for (qsizetype i = 0; i < payload.size(); ++i)
        bytes[i] = char(payload.at(i).unicode() & 0xFF);
    return WriteWholeFile(targetFolder, name, bytes, true, written);
}

ResultCode DecodeUtf16(const QByteArray& bytes, QString* text)
{
    text->clear();
    // Four bytes is the mark plus one unit; five bytes fail because the count is odd.
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return ResultCode::Failure;
    const auto byte = [&bytes](qsizetype i) { return char16_t(uchar(bytes.at(i))); };
    // The mark is read as big-endian, so bytes FE FF give 0xFEFF (big-endian text) and FF FE give
    // 0xFFFE (little-endian text).
    const char16_t mark = char16_t(byte(0) << 8 | byte(1));
    if (mark != 0xFEFF && mark != 0xFFFE)
        return ResultCode::Failure;
    const bool bigEndian = mark == 0xFEFF;
    // One unit per byte pair after the mark: six bytes give two characters, and the pair at i goes
    // to index i / 2 - 1.
    text->resize(bytes.size() / 2 - 1);
    for (qsizetype i = 2; i < bytes.size(); i += 2) {
        const char16_t unit = bigEndian ? char16_t(byte(i) << 8 | byte(i + 1)) : char16_t(byte(i + 1) << 8 | byte(i));
        (*text)[i / 2 - 1] = QChar(unit);
    }
    return ResultCode::Success;
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name) {
        // Control characters include tab, line feed and NUL.
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
