#include "gui/WidgetStart.h"

#include <QGuiApplication>

#include <unistd.h>

void PrepareWidgets(ScriptedPrompts::FileOpener opener)
{
    ScriptedPrompts::SetFileOpener(opener);
    if (::geteuid() == 0)
        QGuiApplication::setDesktopSettingsAware(false);
}
