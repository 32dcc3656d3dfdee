#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// The name of a private copy that a records change makes beside the records file:
// ".velarix-records-<process id>-<copy number>-<8 random hex digits>.conf". The process id tells
// whose copy it is; the random part steps over what an ended process of the same id left behind.
class RecordsCopyName
{
public:
    // A name for the copy of this process with the number, its random part new.
    static QString OfThisProcess(qint64 number);

    // The process whose copy the name is when it has exactly that form (the numbers in decimal
    // without leading zeros, the random part in lower case), or that form and ".lock", the lock
    // that QSettings takes beside the copy while it writes it; none otherwise.
    static std::optional<pid_t> ProcessOf(const QString& name);
};
