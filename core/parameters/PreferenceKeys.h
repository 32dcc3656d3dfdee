#pragma once

#include <QString>

// Names of the program's preferences in the settings store. The preferences of the preferences
// dialog and the preview are read and written through Preferences, with their defaults.

// Groups: the message check's, and the filter dialog's (whose subgroup per filter class holds the
// values each filter keeps for itself).
inline const QString NewsloftGroup = QStringLiteral("Newsloft");
inline const QString FilterDialogGroup = QStringLiteral("FilterDialog");

// At the root.
inline const QString FavorSpeedFactorKey = QStringLiteral("Favor Speed Factor");
inline const QString DisableOutputOnNewLayerKey = QStringLiteral("Disable Output On New Layer");
inline const QString ForceSrgbDefaultColorSpaceKey = QStringLiteral("Force sRGB Default Color Space");

// In the group "Newsloft".
inline const QString MessageCheckFrequencyKey = QStringLiteral("Message Check Frequency");
inline const QString PromptBeforeConnectingKey = QStringLiteral("Prompt Before Connecting");

// In the group "FilterDialog".
inline const QString CustomMatteColorKey = QStringLiteral("Custom Matte Color");
inline const QString PreviewCheckerboardColor1Key = QStringLiteral("Preview Checkerboard Color 1");
inline const QString PreviewCheckerboardColor2Key = QStringLiteral("Preview Checkerboard Color 2");
inline const QString PreviewMatteKey = QStringLiteral("Preview Matte");
inline const QString PreviewCheckerboardSizeKey = QStringLiteral("Preview Checkerboard Size");

// In the group "FilterDialog/<filter class>".
inline const QString UseProgressivePreviewKey = QStringLiteral("Use Progressive Preview");
inline const QString UserSettingsImportedKey = QStringLiteral("User Settings Imported");
inline const QString ExportFolderKey = QStringLiteral("Export Folder");

// Balance of memory and speed of the final render, read from a fresh store (Preferences::FavorSpeedFactor).
int ReadFavorSpeedFactor();
