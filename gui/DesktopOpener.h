#pragma once

#include <optional>

class QUrl;

// The one way the programs open an address for the user (the manual, web pages, a mail): Qt's
// opener, which starts the desktop's opener found through PATH, unless the program has handed over
// an opener for the user who elevated, which takes the address as root after an elevated start.
class DesktopOpener
{
public:
    // Opens the address as the user who started root, when this process is such a root: whether
    // the desktop's opener started. None when it is not, and Qt's opener then opens the address.
    using UserOpener = std::optional<bool> (*)(const QUrl& address);
    // Set by each program that opens addresses at its start; none leaves every address to Qt.
    static void SetUserOpener(UserOpener opener);

    // Opens the address; false when the opener could not be started.
    static bool Open(const QUrl& address);
};
