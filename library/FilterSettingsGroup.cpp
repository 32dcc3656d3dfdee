/*
 * Joins the filter dialog group and the current filter's class name, so a current filter must be
 * set.
 */
#include "library/FilterSettingsGroup.h"

#include "core/parameters/PreferenceKeys.h"
#include "filter/GeneralFilter.h"

QString FilterSettingsGroup()
{
    return FilterDialogGroup + QLatin1Char('/') + CurrentGeneralFilter->GetFilter()->GetClassName();
}
