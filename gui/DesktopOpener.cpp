/*
 * Keeps one process-wide function pointer for opening addresses and falls back to Qt's desktop
 * services when it is unset or declines.
 */
#include "gui/DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

DesktopOpener::UserOpener& HandedOver()
{
    // A function-local static is set up on first use, so SetUserOpener works however early it is
    // called.
    static DesktopOpener::UserOpener opener = nullptr;
    return opener;
}

} // namespace

void DesktopOpener::SetUserOpener(UserOpener opener)
{
    HandedOver() = opener;
}

bool DesktopOpener::Open(const QUrl& address)
{
    if (const UserOpener opener = HandedOver()) {
        // An empty optional means the handed-over opener does not apply, and Qt's opener takes
        // over.
        if (const std::optional<bool> opened = opener(address))
            return *opened;
    }
    return QDesktopServices::openUrl(address);
}
