/*
 * Reads and writes each preference in the settings store under its key path: root keys as they
 * stand, group keys as "group/key", and per-filter keys as "FilterDialog/<class>/key". Every read
 * passes a default that applies when the key is absent. Colours are stored as text and parsed back
 * through QMColor. Each setter writes the same path its getter reads, so a path must change in
 * both together.
 */
#include "core/parameters/Preferences.h"

#include "core/parameters/PreferenceKeys.h"

namespace {

// Returned both when the key is absent and when the stored value is not a number.
constexpr int DefaultFavorSpeedFactor = 50;
constexpr int DefaultMessageCheckFrequency = 1;
constexpr int DefaultPreviewMatte = 0;
// Parsed by FromText like any stored colour.
const QString DefaultCustomMatteColor = QStringLiteral("RGB: 0 255 255 ");

// The key's path in the group.
QString InGroup(const QString& group, const QString& key)
{
    // InGroup("Newsloft", "Prompt Before Connecting") gives "Newsloft/Prompt Before Connecting".
    return group + QLatin1Char('/') + key;
}

// The key's path in the filter's own group, "FilterDialog/<filter class>".
QString InFilterGroup(const QString& filterClassName, const QString& key)
{
    return InGroup(InGroup(FilterDialogGroup, filterClassName), key);
}

} // namespace

int Preferences::FavorSpeedFactor() const
{
    bool ok = false;
    // toInt's flag tells a non-numeric stored value, which toInt turns into 0, apart from a stored
    // 0.
    const int value = store.value(FavorSpeedFactorKey, DefaultFavorSpeedFactor).toInt(&ok);
    return ok ? value : DefaultFavorSpeedFactor;
}

void Preferences::SetFavorSpeedFactor(int factor)
{
    store.setValue(FavorSpeedFactorKey, factor);
}

bool Preferences::DisableOutputOnNewLayer() const
{
    return store.value(DisableOutputOnNewLayerKey, false).toBool();
}

void Preferences::SetDisableOutputOnNewLayer(bool disable)
{
    store.setValue(DisableOutputOnNewLayerKey, disable);
}

bool Preferences::ForceSrgbDefaultColorSpace() const
{
    return store.value(ForceSrgbDefaultColorSpaceKey, false).toBool();
}

int Preferences::MessageCheckFrequency() const
{
    // Unlike FavorSpeedFactor, an unreadable stored value reads as 0 here, not as the default.
    return store.value(InGroup(NewsloftGroup, MessageCheckFrequencyKey), DefaultMessageCheckFrequency).toInt();
}

void Preferences::SetMessageCheckFrequency(int index)
{
    store.setValue(InGroup(NewsloftGroup, MessageCheckFrequencyKey), index);
}

bool Preferences::PromptBeforeConnecting() const
{
    return store.value(InGroup(NewsloftGroup, PromptBeforeConnectingKey), false).toBool();
}

void Preferences::SetPromptBeforeConnecting(bool prompt)
{
    store.setValue(InGroup(NewsloftGroup, PromptBeforeConnectingKey), prompt);
}

bool Preferences::UseProgressivePreview(const QString& filterClassName) const
{
    // Progressive preview is on for any filter class that has no stored choice.
    return store.value(InFilterGroup(filterClassName, UseProgressivePreviewKey), true).toBool();
}

void Preferences::SetUseProgressivePreview(const QString& filterClassName, bool progressive)
{
    store.setValue(InFilterGroup(filterClassName, UseProgressivePreviewKey), progressive);
}

bool Preferences::UserSettingsImported(const QString& filterClassName) const
{
    return store.value(InFilterGroup(filterClassName, UserSettingsImportedKey), false).toBool();
}

void Preferences::SetUserSettingsImported(const QString& filterClassName, bool imported)
{
    store.setValue(InFilterGroup(filterClassName, UserSettingsImportedKey), imported);
}

QMColor Preferences::CustomMatteColor() const
{
    return StoredColour(InGroup(FilterDialogGroup, CustomMatteColorKey), DefaultCustomMatteColor);
}

void Preferences::SetCustomMatteColor(const QMColor& colour)
{
    // Stored as ToText's text, the form that StoredColour parses back.
    store.setValue(InGroup(FilterDialogGroup, CustomMatteColorKey), colour.ToText());
}

QMColor Preferences::PreviewCheckerboardColor1() const
{
    return StoredColour(InGroup(FilterDialogGroup, PreviewCheckerboardColor1Key), DefaultPreviewCheckerboardColor1);
}

void Preferences::SetPreviewCheckerboardColor1(const QMColor& colour)
{
    store.setValue(InGroup(FilterDialogGroup, PreviewCheckerboardColor1Key), colour.ToText());
}

QMColor Preferences::PreviewCheckerboardColor2() const
{
    return StoredColour(InGroup(FilterDialogGroup, PreviewCheckerboardColor2Key), DefaultPreviewCheckerboardColor2);
}

void Preferences::SetPreviewCheckerboardColor2(const QMColor& colour)
{
    store.setValue(InGroup(FilterDialogGroup, PreviewCheckerboardColor2Key), colour.ToText());
}

int Preferences::PreviewMatte() const
{
    return store.value(InGroup(FilterDialogGroup, PreviewMatteKey), DefaultPreviewMatte).toInt();
}

void Preferences::SetPreviewMatte(int style)
{
    store.setValue(InGroup(FilterDialogGroup, PreviewMatteKey), style);
}

int Preferences::PreviewCheckerboardSize() const
{
    return store.value(InGroup(FilterDialogGroup, PreviewCheckerboardSizeKey), DefaultPreviewCheckerboardSize).toInt();
}

void Preferences::SetPreviewCheckerboardSize(int size)
{
    store.setValue(InGroup(FilterDialogGroup, PreviewCheckerboardSizeKey), size);
}

QMColor Preferences::StoredColour(const QString& path, const QString& fallback) const
{
    QMColor colour;
    // Stored text replaces the fallback entirely, so the fallback applies only when the key is
    // absent.
    colour.FromText(store.value(path, fallback).toString());
    return colour;
}
