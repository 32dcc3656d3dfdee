/*
 * Keeps the installed settings library in one function-local static pointer, which starts out
 * null.
 */
#include "dialog/SettingsLibrary.h"

namespace {

SettingsLibrary*& Installed()
{
    static SettingsLibrary* library = nullptr;
    return library;
}

} // namespace

void SetSettingsLibrary(SettingsLibrary* library)
{
    Installed() = library;
}

SettingsLibrary* CurrentSettingsLibrary()
{
    return Installed();
}
