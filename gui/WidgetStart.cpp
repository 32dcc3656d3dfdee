/*
 * Hands both openers to their users and, when running as root, stops Qt from taking its settings
 * from the desktop.
 */
#include "gui/WidgetStart.h"

#include <QGuiApplication>

#include <unistd.h>

void PrepareWidgets(ScriptedPrompts::FileOpener fileOpener, DesktopOpener::UserOpener userOpener)
{
    ScriptedPrompts::SetFileOpener(fileOpener);
    DesktopOpener::SetUserOpener(userOpener);
    if (::geteuid() == 0)
        QGuiApplication::setDesktopSettingsAware(false);
}
