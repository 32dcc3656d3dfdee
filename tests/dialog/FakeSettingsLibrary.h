#pragma once

#include "core/parameters/ParameterMap.h"
#include "dialog/SettingsLibrary.h"

#include <QSet>
#include <QStringList>

// A setting tree that lists the settings it is told to, records every call and applies a setting
// chosen with apply only when the test says the 10 ms have passed.
class FakeSettingsTree : public SettingsTreeBase
{
    Q_OBJECT

public:
    explicit FakeSettingsTree(QWidget* parent)
        : SettingsTreeBase(parent)
    {
    }

    void SelectSettingLater(const QString& category, const QString& name, bool apply, bool deselectAfter) override;
    bool HasSetting(const QString& category, const QString& name) const override
    {
        return settings.contains(category + '/' + name);
    }
    // Loads the setting of the last SelectSettingLater with apply, as the tree's click does.
    void ApplyPending();

    bool PopulateList() override
    {
        calls << "PopulateList";
        return true;
    }
    void onSaveCurrentSetting() override { calls << "onSaveCurrentSetting"; }
    void movetoNextSetting() override { calls << "movetoNextSetting"; }
    void movetoPreviousSetting() override { calls << "movetoPreviousSetting"; }

    // "category/name" of the settings listed, with their parameters.
    QMap<QString, ParameterMap> settings;
    QStringList calls;
    QString pending;
};

class FakeNotifier : public MessageNotifierBase
{
    Q_OBJECT

public:
    using MessageNotifierBase::MessageNotifierBase;
    void CheckForMessages() override { calls << "CheckForMessages"; }
    QString MessagesPageUrl() const override { return QStringLiteral("http://messages.quillmark.example/page"); }
    void OpenNewsloftWebPage(QString link) override { calls << "OpenNewsloftWebPage " + link; }

    QStringList calls;
};

// Offers the services it is given and records what the dialog asks of it.
class FakeSettingsLibrary : public SettingsLibrary
{
public:
    explicit FakeSettingsLibrary(QSet<Service> offered);
    ~FakeSettingsLibrary() override;

    bool Offers(Service service) const override { return offered.contains(service); }
    SettingsTreeBase* MakeTree(GeneralFilter& run, int isUser, QWidget* parent) override;
    MessageNotifierBase* MakeNotifier(QWidget* parent) override;
    void RunPreferences(GeneralFilter& run, QWidget* parent, SettingsTreeBase* userTree) override;
    void RunSilentImport(GeneralFilter& run, SettingsTreeBase* userTree) override;
    void RunAboutBox(QWidget* parent) override;

    static QSet<Service> Everything();

    QSet<Service> offered;
    // What the trees list once made: "category/name" and the setting's parameters.
    QMap<QString, ParameterMap> factorySettings;
    QMap<QString, ParameterMap> userSettings;
    FakeSettingsTree* factoryTree = nullptr;
    FakeSettingsTree* userTree = nullptr;
    FakeNotifier* notifier = nullptr;
    QStringList calls;
};
