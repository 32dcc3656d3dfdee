#pragma once

#include "dialog/SettingsLibrary.h"

#include <QString>

// The settings library that the filter dialog uses: the setting trees, the message notifier, the
// preferences, the silent import of the previous version's settings and the about box. The
// program hands it the product's number, version and legal notice.
class VelarixSettingsLibrary : public SettingsLibrary
{
public:
    VelarixSettingsLibrary(int productNumber, const QString& productVersion, const QString& legalNotice);

    bool Offers(Service service) const override;
    SettingsTreeBase* MakeTree(GeneralFilter& run, int isUser, QWidget* parent) override;
    MessageNotifierBase* MakeNotifier(QWidget* parent) override;
    void RunPreferences(GeneralFilter& run, QWidget* parent, SettingsTreeBase* userTree) override;
    void RunSilentImport(GeneralFilter& run, SettingsTreeBase* userTree) override;
    void RunAboutBox(QWidget* parent) override;

private:
    int productNumber;
    QString productVersion;
    QString legalNotice;
};
