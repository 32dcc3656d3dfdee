#pragma once

// The states of the installer's wizard. The numbers are those of the installer's records and
// tables; 1, 3, 4 and 7 are not used.
namespace InstallState {
// The controller starts here and never returns.
constexpr int Start = 0;
constexpr int License = 2;
constexpr int Installing = 5;
// Finished; the registration offer.
constexpr int Register = 6;
// The program quits.
constexpr int End = 8;
constexpr int Failed = 9;
// The user may not change the system folders.
constexpr int NotAllowed = 10;
} // namespace InstallState
