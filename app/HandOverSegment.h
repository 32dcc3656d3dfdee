#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The most bytes a segment's list may take.
constexpr int HandOverSegmentSize = 0x100000;

// The segment through which later copies of the program hand their files to the collecting copy:
// a file of the user's own in the user's runtime folder, holding one list of paths in the form of
// EncodePathList, at most HandOverSegmentSize bytes. Every use happens with the segment's lock
// held (UserLockFile of HandOverSegmentLockKey), so no copy ever sees a list half written; without
// a runtime folder that lock is never held and the segment is not used. The file is opened without
// following a link and without waiting, and only a regular file of the user's own is read or
// replaced: whatever else stands at its path is left as it is.
class HandOverSegment
{
public:
    enum class State
    {
        Missing,
        // A collecting copy has made the segment, or one that ended abnormally left it.
        Present,
        // Something other than a regular file of the user's own stands at the segment's path.
        Unusable,
    };

    explicit HandOverSegment(const QString& key);

    const QString& Path() const { return path; }
    State Find() const;
    // Makes the segment with an empty list, or keeps one left by a copy that ended abnormally with
    // the paths still waiting in it; false when it cannot be made or is unusable.
    bool Create();
    // The waiting paths; an empty list when the segment is missing, none when it is unusable or
    // cannot be read now, errno then telling why (EPERM: something else stands in its place).
    std::optional<QStringList> ReadList() const;
    enum class Written
    {
        Whole,
        // The paths take more than HandOverSegmentSize bytes.
        TooLong,
        // The runtime folder took no new file or not all of its bytes (no room, no right to write).
        Failed,
    };

    // Writes paths in place of the list, whole or not at all, through a new file of this copy's own
    // that takes the segment's name; the segment stays as it was unless they were written whole.
    // Called only where the segment is missing or present.
    Written WriteList(const QStringList& paths);
    // Removes the segment when it is present.
    void Remove();

private:
    QString path;
};
