#pragma once

#include "core/support/QMColor.h"

#include <QSettings>
#include <QString>

// The checkerboard's factory values, which the preferences dialog can also restore.
inline const QString DefaultPreviewCheckerboardColor1 = QStringLiteral("RGB: 204 204 204 ");
inline const QString DefaultPreviewCheckerboardColor2 = QStringLiteral("RGB: 255 255 255 ");
constexpr int DefaultPreviewCheckerboardSize = 8;

// The preferences of the preferences dialog and the preview, each read with its default and
// written in its stored form. Opens the default settings store when built and closes it when
// destroyed (which writes what was set): build one where values are needed, so what the
// preferences dialog writes acts at each reader's next use.
class Preferences
{
public:
    // Balance of memory and speed of the final render, 0 to 100 as stored; 50 when absent or unreadable.
    int FavorSpeedFactor() const;
    void SetFavorSpeedFactor(int factor);

    // Shown and stored by the preferences dialog only; false when absent.
    bool DisableOutputOnNewLayer() const;
    void SetDisableOutputOnNewLayer(bool disable);

    // Whether monitor colours are computed for an sRGB monitor; false when absent. Nothing sets it.
    bool ForceSrgbDefaultColorSpace() const;

    // Index of the message check's frequency, 0 "Daily" to 4 "Never"; 1 ("Weekly") when absent.
    int MessageCheckFrequency() const;
    void SetMessageCheckFrequency(int index);

    // Whether the message check asks before it connects; false when absent.
    bool PromptBeforeConnecting() const;
    void SetPromptBeforeConnecting(bool prompt);

    // Whether the filter's preview renders a low-resolution pass first; true when absent.
    bool UseProgressivePreview(const QString& filterClassName) const;
    void SetUseProgressivePreview(const QString& filterClassName, bool progressive);

    // Whether the previous version's user settings of the filter were imported; false when absent.
    bool UserSettingsImported(const QString& filterClassName) const;
    void SetUserSettingsImported(const QString& filterClassName, bool imported);

    // The custom matte's colour; 0 255 255 when absent.
    QMColor CustomMatteColor() const;
    void SetCustomMatteColor(const QMColor& colour);

    // The checkerboard's first colour; grey 204 when absent.
    QMColor PreviewCheckerboardColor1() const;
    void SetPreviewCheckerboardColor1(const QMColor& colour);

    // The checkerboard's second colour; white when absent.
    QMColor PreviewCheckerboardColor2() const;
    void SetPreviewCheckerboardColor2(const QMColor& colour);

    // The preview's background: 0 checkerboard, 1 black, 2 grey, 3 white, 4 custom matte; 0 when absent.
    int PreviewMatte() const;
    void SetPreviewMatte(int style);

    // Edge of one checkerboard square in pixels, 2 to 30 as stored; 8 when absent.
    int PreviewCheckerboardSize() const;
    void SetPreviewCheckerboardSize(int size);

private:
    // The colour of the stored text at the path, or of the fallback text when it is absent.
    QMColor StoredColour(const QString& path, const QString& fallback) const;

    QSettings store;
};
