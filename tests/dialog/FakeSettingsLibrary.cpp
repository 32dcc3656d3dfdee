/*
 * A fake library and setting tree that log each call as text for the tests to compare. The library
 * registers itself as the settings library while it exists, and its trees copy the setting maps
 * filled in beforehand. A tree applies a chosen setting only when the test calls ApplyPending,
 * which then emits AddUndoStep.
 */
#include "tests/dialog/FakeSettingsLibrary.h"

#include "filter/GeneralFilter.h"

void FakeSettingsTree::SelectSettingLater(const QString& category, const QString& name, bool apply, bool deselectAfter)
{
    calls << QStringLiteral("SelectSettingLater %1/%2 apply=%3 deselect=%4")
                 .arg(category, name)
                 .arg(apply)
                 .arg(deselectAfter);
    // Only an apply of a listed setting leaves something pending; any other call clears it, so the
    // last call decides.
    pending = apply && HasSetting(category, name) ? category + '/' + name : QString();
}

void FakeSettingsTree::ApplyPending()
{
    if (pending.isEmpty())
        return;
    CurrentGeneralFilter->SetParameters(settings.value(pending));
    pending.clear();
    // The parameters are set before AddUndoStep, so the step records the applied values.
    emit AddUndoStep();
}

FakeSettingsLibrary::FakeSettingsLibrary(QSet<Service> offered)
    : offered(std::move(offered))
{
    SetSettingsLibrary(this);
}

FakeSettingsLibrary::~FakeSettingsLibrary()
{
    SetSettingsLibrary(nullptr);
}

QSet<SettingsLibrary::Service> FakeSettingsLibrary::Everything()
{
    return {Service::Trees, Service::Notifier, Service::Preferences, Service::Import, Service::About};
}

SettingsTreeBase* FakeSettingsLibrary::MakeTree(GeneralFilter&, int isUser, QWidget* parent)
{
    calls << QStringLiteral("MakeTree %1").arg(isUser);
    auto* tree = new FakeSettingsTree(parent);
    // QMap copies by value, so settings added after MakeTree are not listed.
    tree->settings = isUser ? userSettings : factorySettings;
    (isUser ? userTree : factoryTree) = tree;
    return tree;
}

MessageNotifierBase* FakeSettingsLibrary::MakeNotifier(QWidget* parent)
{
    calls << QStringLiteral("MakeNotifier");
    notifier = new FakeNotifier(parent);
    return notifier;
}

void FakeSettingsLibrary::RunPreferences(GeneralFilter&, QWidget* parent, SettingsTreeBase* tree)
{
    calls << QStringLiteral("RunPreferences %1").arg(tree == userTree ? "userTree" : "other");
}

void FakeSettingsLibrary::RunSilentImport(GeneralFilter&, SettingsTreeBase* tree)
{
    calls << QStringLiteral("RunSilentImport %1").arg(tree == userTree ? "userTree" : "other");
}

void FakeSettingsLibrary::RunAboutBox(QWidget* parent)
{
    calls << QStringLiteral("RunAboutBox");
}
