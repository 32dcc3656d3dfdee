#pragma once

// The system's own folders, where root installs the programs (the folder of add-on programs), the
// shared data and the type registration (the local data folder that every desktop's list holds)
// and keeps the machine's records (the configuration folder of the XDG rules). They are used as
// the system made them, as its package tools use them: a folder that the system's group may write
// (Debian's root:staff 2775 /usr/local) is the system's own; only one that every user may write
// is not (TrustedFolder).
namespace SystemFolders {

inline constexpr char ProgramFiles[] = "/opt";
inline constexpr char Data[] = "/usr/local/share";
inline constexpr char Config[] = "/etc/xdg";

inline constexpr const char* All[] = {ProgramFiles, Data, Config};

} // namespace SystemFolders
