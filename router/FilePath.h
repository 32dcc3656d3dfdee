#pragma once

#include "router/ResultCode.h"

#include <QString>

#include <utility>

// A path as the router handles it: a string with "/" between its parts, taken as it stands.
class FilePath
{
public:
    explicit FilePath(QString path)
        : path(std::move(path))
    {
    }

    // The path, "/" and the name, without looking for a "/" already there.
    QString Join(const QString& name) const;

    // The text before the last "/"; false when there is none or it is the first character.
    bool Parent(QString* parent) const;

    // The text after the last "/"; false when there is none.
    bool FileName(QString* name) const;

    // Whether this folder holds an entry of the name (a file, a folder or a link); never for an
    // empty name.
    bool ExistsInFolder(const QString& name) const;

    // Whether this folder and the other one are the same folder of the file system, however each
    // path is written ("." and "..", links); false when either cannot be looked at.
    bool IsSameFolderAs(const QString& other) const;

    // Copies the file byte for byte to the folder followed by the path's tail from its last "/" on,
    // replacing an existing file only when overwrite is set, without ever leaving it half-written.
    // The copy has the file's permission bits with the owner's write added. Gives the target path.
    ResultCode CopyInto(const QString& folder, bool overwrite, QString* target) const;

private:
    QString path;
};
