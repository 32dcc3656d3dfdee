/*
 * Implements the product filter's registration and neutral settings on top of Filter, plus a
 * setting reader that always runs the version upgrade after the base read. Registration puts the
 * filter's own table first, then the shared parameters and the meta keys with their value types;
 * the setting reader uses those types to convert texts.
 */
#include "filter/VelarixFilter.h"

#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterRegistry.h"
#include "filter/ProductIdentity.h"
#include "identity/ProductNames.h"

#include <QMetaType>

QString VelarixFilter::GetPreviousVersionSettingsFolder() const
{
    // An empty user data folder yields an empty path rather than a folder relative to the working
    // directory.
    const QString userData = GetUserDataFolder();
    if (userData.isEmpty())
        return QString();
    return userData + '/' + ProductNames::Maker() + QStringLiteral("/Velarix 2/") + GetClassName() +
           QStringLiteral("/");
}

bool VelarixFilter::ReadSetting(const QString& settingText, ParameterMap* out, QString* errorText) const
{
    const bool read = Filter::ReadSetting(settingText, out, errorText);
    // This runs even when the base read failed, so whatever that read left in the map is upgraded
    // too; the base's answer is passed on unchanged.
    UpgradePreviousVersionValues(out);
    return read;
}

void VelarixFilter::RegisterCommonParameters() const
{
    // Any non-zero answer counts. Only Intn depends on intensity support; every other common row
    // is registered.
    if (SupportsNewLayer() != 0) {
        for (const FilterParameter& row : CommonParameters())
            if (row.key != KeyIntn || SupportsIntensity())
                ParameterRegistry::Register(row.key, row.type, row.displayName);
    }
    // With empty display names, no XML comment is written before these keys in a setting file.
    for (int key : {KeySEna, KeySEca, KeySEde})
        ParameterRegistry::Register(key, QMetaType::QString, QString());
    for (int key : {KeySEus, KeySEmo})
        ParameterRegistry::Register(key, QMetaType::Bool, QString());
    // These are registered as QVariantMap, a type ConvertByRegisteredType has no case for, so a
    // `param` carrying one of these keys is dropped on reading.
    for (int key : {KeySEls, KeySElc, KeySEld})
        ParameterRegistry::Register(key, QMetaType::QVariantMap, QString());
}

void VelarixFilter::FillNeutralSettings(ParameterMap* map) const
{
    // Cleared first so keys from an earlier use do not survive. Later inserts override earlier
    // ones, so a table row whose key is also in the common table wins.
    map->clear();
    Filter::FillNeutralSettings(map);
    for (const FilterParameter& row : CommonParameters())
        map->insert(row.key, row.neutral);
    for (const FilterParameter& row : GetParameterTable())
        map->insert(row.key, row.neutral);
}

void VelarixFilter::RegisterParameters() const
{
    for (const FilterParameter& row : GetParameterTable())
        ParameterRegistry::Register(row.key, row.type, row.displayName);
    RegisterCommonParameters();
}
