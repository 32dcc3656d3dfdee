#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What tells a file apart from another one put at the same path later, or from itself after a
// change: its device and inode, its size, its modification time and the time its status last
// changed, which no program can set back (a rename or a new link changes it too).
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;

    static std::optional<FileIdentity> OfDescriptor(int fd);
    // The entry of that name in the open folder, a link not followed; nothing when it cannot be
    // examined.
    static std::optional<FileIdentity> OfEntry(int folder, const QString& name);

    bool operator==(const FileIdentity&) const = default;
};
