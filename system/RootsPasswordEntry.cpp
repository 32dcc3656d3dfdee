#include "system/RootsPasswordEntry.h"

#include <pwd.h>
#include <vector>

std::optional<RootsPasswordEntry> ReadRootsPasswordEntry()
{
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(0, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return RootsPasswordEntry {QByteArray(found->pw_name ? found->pw_name : ""),
                               QByteArray(found->pw_dir ? found->pw_dir : "")};
}
