/*
 * Checks the settings library's factory methods and modal dialogs. The library must offer each
 * listed service, build trees and a notifier that are children of a given widget, copy user
 * settings from an older folder during a silent import, and run the preferences and about dialogs
 * modally. CountingTree stands in for a user tree so the refreshes the import asks for can be
 * counted. CloseWhenShown schedules the rejection of the next modal dialog of one type, so each
 * blocking Run call returns.
 */
#include "library/VelarixSettingsLibrary.h"
#include "library/AboutBox.h"
#include "library/NewsloftWidget.h"
#include "library/PreferencesDialog.h"
#include "library/SettingsTreeWidget.h"
#include "system/Folders.h"
#include "tests/library/LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// A user tree that counts how often it was asked to list its folder again.
class CountingTree : public SettingsTreeBase
{
public:
    void SelectSettingLater(const QString&, const QString&, bool, bool) override { }
    bool HasSetting(const QString&, const QString&) const override { return false; }
    // Counts the refreshes the import asks for and reports success; the other overrides do
    // nothing.
    bool PopulateList() override
    {
        ++populated;
        return true;
    }
    void onSaveCurrentSetting() override { }
    void movetoNextSetting() override { }
    void movetoPreviousSetting() override { }

    int populated = 0;
};

// Closes the modal dialog of type Dialog once it runs; its class name.
template <typename Dialog>
void CloseWhenShown(QString* shown)
{
    // A zero-delay timer fires once the event loop runs, which happens inside the dialog's modal
    // loop, so the active modal widget is then the dialog. If the cast to Dialog fails, shown is
    // left unchanged and no dialog is closed.
    QTimer::singleShot(0, [shown] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            *shown = dialog->metaObject()->className();
            dialog->reject();
        }
    });
}

class SettingsLibraryTest : public FilterRunTest
{
protected:
    VelarixSettingsLibrary library {34, "3.0.6.1114", "Notice"};
    QWidget parent;
};

TEST_F(SettingsLibraryTest, OffersEveryServiceAndTreesOfTheParent)
{
    using Service = SettingsLibrary::Service;
    for (Service service : {Service::Trees, Service::Notifier, Service::Preferences, Service::Import, Service::About})
        EXPECT_TRUE(library.Offers(service));
    // 0 builds the factory tree and 1 the user tree; both must be SettingsTreeWidget children of
    // parent. Afterwards, UserSettingsTree and FactorySettingsTree carry the expected header
    // texts.
    for (int isUser : {0, 1}) {
        SettingsTreeBase* tree = library.MakeTree(Run(), isUser, &parent);
        EXPECT_NE(qobject_cast<SettingsTreeWidget*>(tree), nullptr);
        EXPECT_EQ(tree->parent(), &parent);
    }
    EXPECT_EQ(UserSettingsTree->headerItem()->text(0), "User Settings");
    EXPECT_EQ(FactorySettingsTree->headerItem()->text(0), "Factory Settings");
}

TEST_F(SettingsLibraryTest, NotifierIsAHiddenNewsloftWidgetOfTheParent)
{
    MessageNotifierBase* notifier = library.MakeNotifier(&parent);
    EXPECT_NE(qobject_cast<NewsloftWidget*>(notifier), nullptr);
    EXPECT_EQ(notifier->parent(), &parent);
    EXPECT_TRUE(notifier->isHidden());
    EXPECT_TRUE(notifier->MessagesPageUrl().endsWith("&34=0.0.0"));
}

TEST_F(SettingsLibraryTest, SilentImportListsImportedSettingsInTheUserTree)
{
    const QString oldFolder = GetUserDataFolder() + "/Quillmark/Velarix 2/ColorFilm";
    const QString newFolder = GetUserDataFolder() + "/Quillmark/Velarix 3/ColorFilm";
    // The new folder is emptied first, so a Dusk.f1s found there afterwards can only have come
    // from the import.
    QDir(newFolder).removeRecursively();
    QDir().mkpath(oldFolder);
    QDir().mkpath(newFolder);
    QFile file(oldFolder + "/Dusk.f1s");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<setting name=\"Dusk\"><parameters/></setting>");
    file.close();

    CountingTree tree;
    library.RunSilentImport(Run(), &tree);
    // One import copies the file and refreshes the given tree exactly once.
    EXPECT_EQ(tree.populated, 1);
    EXPECT_TRUE(QFile::exists(newFolder + "/Dusk.f1s"));
    // A null tree is accepted; afterwards QSettings records that this type's user settings were
    // imported.
    library.RunSilentImport(Run(), nullptr); // no tree: nothing to refresh
    EXPECT_TRUE(QSettings().value("FilterDialog/ColorFilm/User Settings Imported").toBool());
    QDir(oldFolder).removeRecursively();
}

TEST_F(SettingsLibraryTest, PreferencesAndAboutBoxRunModally)
{
    parent.show();
    QString shown;
    // Each CloseWhenShown is armed before its Run call, because that call blocks until the dialog
    // closes.
    CloseWhenShown<PreferencesDialog>(&shown);
    library.RunPreferences(Run(), &parent, nullptr);
    EXPECT_EQ(shown, "PreferencesDialog");
    CloseWhenShown<AboutBox>(&shown);
    library.RunAboutBox(&parent);
    EXPECT_EQ(shown, "AboutBox");
}

} // namespace
