#include "filter/VelarixFilter.h"

#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterRegistry.h"
#include "filter/ProductIdentity.h"
#include "identity/ProductNames.h"

#include <QMetaType>

QString VelarixFilter::GetPreviousVersionSettingsFolder() const
{
    const QString userData = GetUserDataFolder();
    if (userData.isEmpty())
        return QString();
    return userData + '/' + ProductNames::Maker() + QStringLiteral("/Velarix 2/") + GetClassName() +
           QStringLiteral("/");
}

bool VelarixFilter::ReadSetting(const QString& settingText, ParameterMap* out, QString* errorText) const
{
    const bool read = Filter::ReadSetting(settingText, out, errorText);
    UpgradePreviousVersionValues(out);
    return read;
}

void VelarixFilter::RegisterCommonParameters() const
{
    if (SupportsNewLayer() != 0) {
        ParameterRegistry::Register(KeyNLnl, QMetaType::Bool, QStringLiteral("Create New Layer"));
        if (SupportsIntensity())
            ParameterRegistry::Register(KeyIntn, QMetaType::Int, QStringLiteral("Output Intensity"));
    }
    for (int key : {KeySEna, KeySEca, KeySEde})
        ParameterRegistry::Register(key, QMetaType::QString, QString());
    for (int key : {KeySEus, KeySEmo})
        ParameterRegistry::Register(key, QMetaType::Bool, QString());
    for (int key : {KeySEls, KeySElc, KeySEld})
        ParameterRegistry::Register(key, QMetaType::QVariantMap, QString());
}

void VelarixFilter::FillNeutralSettings(ParameterMap* map) const
{
    map->clear();
    Filter::FillNeutralSettings(map);
    map->insert(KeyNLnl, false);
    map->insert(KeyIntn, 100);
    for (const FilterParameter& row : GetParameterTable())
        map->insert(row.key, row.neutral);
}

void VelarixFilter::RegisterParameters() const
{
    for (const FilterParameter& row : GetParameterTable())
        ParameterRegistry::Register(row.key, row.type, row.displayName);
    RegisterCommonParameters();
}
