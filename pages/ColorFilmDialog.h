#pragma once

#include "dialog/FilterDialog.h"

class QWidget;
class ToneCurveControl;

// The filter dialog of the Color Film filter: the Color tab with its filter colour and saturation
// groups, the shared Tone, Focus, Grain and Age tabs, the Strips tab when the settings store asks
// for it, the tone-curve channel keys Ctrl+2 to Ctrl+5, and the rules that enable the controls
// whose effect depends on another parameter.
class ColorFilmDialog : public FilterDialog
{
    Q_OBJECT

public:
    using FilterDialog::FilterDialog;

protected:
    void CreateControls() override;
    void UpdateDependentControls(int key, QVariant value) override;

private:
    void AddColorTab();
    void BindChannelKeys(ToneCurveControl* curves);
    bool ShowsStripTab() const;
    void AddStripsTab();
};
