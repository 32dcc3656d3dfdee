#pragma once

#include "dialog/MessageNotifierBase.h"
#include "dialog/SettingsTreeBase.h"

class GeneralFilter;
class QWidget;

// What the filter dialog uses of the settings library: setting trees, the message notifier, the
// preferences dialog, the silent import of the previous version's settings and the about box. The
// library installs one; a service it does not offer is absent from the dialog.
class SettingsLibrary
{
public:
    enum class Service
    {
        Trees,
        Notifier,
        Preferences,
        Import,
        About
    };

    virtual ~SettingsLibrary() = default;

    virtual bool Offers(Service service) const = 0;
    // The factory tree (isUser 0) or the user tree (1) of the run's filter.
    virtual SettingsTreeBase* MakeTree(GeneralFilter& run, int isUser, QWidget* parent) = 0;
    virtual MessageNotifierBase* MakeNotifier(QWidget* parent) = 0;
    // Runs the preferences dialog modally; settings it imports are listed in the user tree at once.
    virtual void RunPreferences(GeneralFilter& run, QWidget* parent, SettingsTreeBase* userTree) = 0;
    // Imports the previous version's user settings without showing the preferences dialog.
    virtual void RunSilentImport(GeneralFilter& run, SettingsTreeBase* userTree) = 0;
    virtual void RunAboutBox(QWidget* parent) = 0;
};

// Installs the library (kept alive by the caller); null removes it.
void SetSettingsLibrary(SettingsLibrary* library);
// The installed library, or null.
SettingsLibrary* CurrentSettingsLibrary();
