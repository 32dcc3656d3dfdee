/*
 * Supplies the base filter's shared behaviour: neutral meta-key values, strict reading of
 * previous-version settings, a source area equal to the filter area, and the parameters of the
 * last final render.
 */
#include "filter/Filter.h"

#include "core/parameters/MetaKeys.h"
#include "filter/PreviousVersionSetting.h"

#include <QVariantMap>

void Filter::FillNeutralSettings(ParameterMap* map) const
{
    map->insert(KeySEmo, false);
    map->insert(KeySEus, false);
    map->insert(KeySEca, QString());
    map->insert(KeySEna, QString());
    map->insert(KeySEde, QString());
    map->insert(KeySEls, QVariantMap());
    map->insert(KeySElc, QVariantMap());
    map->insert(KeySEld, QVariantMap());
}

bool Filter::ReadSetting(const QString& settingText, ParameterMap* out, QString* errorText) const
{
    // The neutral map comes from the virtual FillNeutralSettings, so a subclass's added keys
    // become both the defaults and the only keys a file may set.
    ParameterMap neutral;
    FillNeutralSettings(&neutral);
    return ReadPreviousVersionSetting(settingText, neutral, out, errorText);
}

void Filter::GetSourceRect(const PixelRect& filterArea, const ParameterMap&, PixelRect* sourceArea)
{
    *sourceArea = filterArea;
}

void Filter::StoreLastRenderParameters(const ParameterMap& parameters)
{
    lastRenderParameters = parameters;
}
