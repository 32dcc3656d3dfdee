#pragma once

#include <QString>
#include <QStringList>

// The most bytes a segment's list may take.
constexpr int HandOverSegmentSize = 0x100000;

// The segment through which later copies of the program hand their files to the collecting copy:
// a file of the user's own in the runtime folder, holding one list of paths in the form of
// EncodePathList, at most HandOverSegmentSize bytes. Every use happens with the segment's lock
// held (UserLockFile of HandOverSegmentLockKey), so no copy ever sees a list half written.
class HandOverSegment
{
public:
    explicit HandOverSegment(const QString& key);

    // True when a collecting copy has made the segment, or one that ended abnormally left it.
    bool Exists() const;
    // Makes the segment with an empty list, or keeps one left by a copy that ended abnormally with
    // the paths still waiting in it; false when it cannot be made.
    bool Create();
    QStringList ReadList() const;
    // Writes paths in place of the list, whole or not at all; false, leaving the segment as it
    // was, when they do not fit or cannot be written.
    bool WriteList(const QStringList& paths);
    void Remove();

private:
    QString path;
};
