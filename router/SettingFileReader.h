#pragma once

#include "router/ResultCode.h"

#include <QByteArray>
#include <QString>

// The sibling product whose settings live beside its own program.
inline const QString SiblingProductSet = QStringLiteral("Glimmerbox 4000");

// What one reading of a setting file yields.
struct SettingFileInfo
{
    QString targetFolder; // empty for the sibling product, whose folder the user chooses
    QString name;
    QString set;
    QString filter;
    bool oldStyle = false;
    bool siblingProduct = false;
    bool nameRefused = false; // an old-style document whose name is no plain file name
};

// Reads, decodes and parses the setting file, checks its root ("setting" or "oldstyle_setting"),
// reads "set", "filter" and "name" and, except for the sibling product, makes the target folder.
// Fails also when set or filter, or an old-style document's name (then nameRefused), is not one
// plain file-name component, before any folder is made.
ResultCode ReadSettingFile(const QString& path, SettingFileInfo* info);

// Writes the payload of the old-style document (one byte, the low 8 bits, of each character of its
// first CDATA section) into the folder under the document's name, replacing a file there.
ResultCode ExtractOldStyleSetting(const QString& path, const QString& targetFolder, QString* written);

// The text of UTF-16 bytes with a byte-order mark (FF FE or FE FF); failure for fewer than four
// bytes, another mark or an odd number of bytes after the mark. Surrogates are not checked.
ResultCode DecodeUtf16(const QByteArray& bytes, QString* text);

// True for one non-empty file-name component: no "/" or "\", no control character, not "." or "..".
bool IsPlainFileName(const QString& name);
