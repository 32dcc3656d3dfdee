#pragma once

#include "system/RecordsCopy.h"
#include "tests/support/TestEnvironment.h"

namespace velarix::test {

// For the life of the object no records copy can be made in memory, as on a system without /proc:
// the folder that stands for /proc/self/fd is missing.
class NoRecordsCopyInMemory
{
public:
    NoRecordsCopyInMemory() { RecordsCopy::SetDescriptorFolder(HomeFile("no-descriptor-folder")); }
    ~NoRecordsCopyInMemory() { RecordsCopy::SetDescriptorFolder(QStringLiteral("/proc/self/fd")); }

    NoRecordsCopyInMemory(const NoRecordsCopyInMemory&) = delete;
    NoRecordsCopyInMemory& operator=(const NoRecordsCopyInMemory&) = delete;
};

} // namespace velarix::test
