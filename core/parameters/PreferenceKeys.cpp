/*
 * Through Preferences, an unreadable stored value falls back to 50.
 */
#include "core/parameters/PreferenceKeys.h"

#include "core/parameters/Preferences.h"

int ReadFavorSpeedFactor()
{
    return Preferences().FavorSpeedFactor();
}
