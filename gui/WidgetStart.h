#pragma once

#include "gui/DesktopOpener.h"
#include "gui/ScriptedPrompts.h"

// The widgets' part of every program's start-up, after KeepRootInItsOwnFolders and before the
// application object: hands the opener of the files the environment names to the scripted prompts
// and the opener for the user who elevated to the desktop opener, and as root makes Qt take no
// settings from the desktop. Root's windows then load no platform theme chosen by the desktop's
// name (no GTK, and none of the modules or the accessibility bus that GTK takes from the X display);
// they show Qt's own style, and the desktop's names stay for the opener.
void PrepareWidgets(ScriptedPrompts::FileOpener fileOpener, DesktopOpener::UserOpener userOpener);
