#pragma once

#include <QString>
#include <QStringList>

class MainWindow;
class QSharedMemory;

// The shared segment through which later copies of the program hand their files to the first.
inline const QString HandOverKey = QStringLiteral("jc-0d880");
constexpr int HandOverSegmentSize = 0x100000;

// Called once by main after the command-line files are listed. True when this copy must end:
// a copy that is collecting has taken its files (or dropped them because they no longer fit).
// False when this copy runs: as the collecting copy with its hand-over timer, or on its own when
// the segment cannot be used.
bool HandOverToRunningInstance(MainWindow* window);

// The list in a locked segment.
QStringList ReadSegmentList(const QSharedMemory& segment);
// Writes paths at the start of a locked segment; false, leaving the segment as it was, when they
// do not fit.
bool WriteSegmentList(QSharedMemory& segment, const QStringList& paths);
