#pragma once

#include "dialog/FilterDialog.h"

// The filter dialog of the Black and White filter: the Color tab with the channel mixer and the
// two toning inks, the shared Tone, Focus, Grain and Age tabs, the IR tab, and the rules that
// enable the controls whose effect depends on another parameter.
class BlackAndWhiteDialog : public FilterDialog
{
    Q_OBJECT

public:
    using FilterDialog::FilterDialog;

protected:
    void CreateControls() override;
    void UpdateDependentControls(int key, QVariant value) override;

private:
    void AddColorTab();
    void AddIrTab();
};
