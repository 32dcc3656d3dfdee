// Commands, remembered state and the settings library: what the dialog asks of the library, the
// starting parameters, last used settings, saving, titles, and what is absent without a library.
#include "filter/SettingReader.h"
#include "filter/SettingWriter.h"
#include "preview/Preview.h"
#include "tests/dialog/DialogFixture.h"

#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using Service = SettingsLibrary::Service;

// Writes the map as Color Film setting text under the key the dialog reads last used from.
void StoreLastUsed(const ParameterMap& map)
{
    QString text;
    SettingToXmlString(&text, map, QStringLiteral("ColorFilm"));
    QSettings().setValue("FilterDialog/ColorFilm/last used", text);
}

// A neutral Color Film map with the given changes.
ParameterMap LastUsed(std::initializer_list<std::pair<int, QVariant>> changes)
{
    ParameterMap map = CurrentMap();
    for (const auto& [key, value] : changes)
        map[key] = value;
    return map;
}

QStringList EnabledMenuEntries(const QWidget& dialog)
{
    QStringList entries;
    // Gathers the texts of the help menu entries that are disabled, skipping separators.
    for (const QAction* action : dialog.findChild<QToolButton*>("toolbarHelpButton")->menu()->actions())
        if (!action->isSeparator() && !action->isEnabled())
            entries << action->text();
    return entries;
}

TEST_F(DialogTest, AnEmptyStoreGives800By600At100AndTheDefaultsAndNoLibraryLeavesItsServicesOut)
{
    PageDialog& shown = OpenDialog();

    EXPECT_EQ(shown.size(), QSize(800, 600));
    EXPECT_EQ(shown.pos(), QPoint(100, 100));
    EXPECT_EQ(shown.findChild<QTabWidget*>()->currentIndex(), 0);
    EXPECT_EQ(shown.Scene()->GetSplitMode(), 0);
    EXPECT_TRUE(shown.findChild<QTabWidget*>()->widget(0)->findChildren<QWidget*>().isEmpty());
    // Without a library these three help entries are disabled, and the first tab holds no setting
    // trees.
    EXPECT_EQ(EnabledMenuEntries(shown), QStringList({"Newsloft Messages...", "Preferences...", "About Velarix 3..."}));
    // The dialog took the neutral start itself.
    EXPECT_EQ(shown.History().Entries().size(), 1);
}

TEST_F(DialogTest, CancelSavesTheStateButNotLastUsedAndOkSavesLastUsedToo)
{
    PageDialog& shown = OpenDialog();
    shown.findChild<QTabWidget*>()->setCurrentIndex(1);
    shown.findChildren<QComboBox*>().last()->setCurrentIndex(2);
    EXPECT_EQ(shown.Scene()->GetSplitMode(), 2);
    shown.OnUIParameterChanged(KeyVXva, -12);

    // Cancel stores screens, geometry, tab and split mode, but not the changed parameters.
    shown.OnCancel();

    QSettings settings;
    EXPECT_TRUE(settings.contains("FilterDialog/screens"));
    EXPECT_TRUE(settings.contains("FilterDialog/geometry"));
    EXPECT_EQ(settings.value("FilterDialog/ColorFilm/last tab").toInt(), 1);
    EXPECT_EQ(settings.value("FilterDialog/ColorFilm/split mode").toInt(), 2);
    EXPECT_FALSE(settings.contains("FilterDialog/ColorFilm/last used"));

    // A second dialog reads the tab and split mode back. OK then also writes last used, marked
    // modified by SEmo because VXva was changed.
    PageDialog& again = OpenDialog();
    EXPECT_EQ(again.findChild<QTabWidget*>()->currentIndex(), 1);
    EXPECT_EQ(again.Scene()->GetSplitMode(), 2);
    again.OnUIParameterChanged(KeyVXva, -12);
    again.OnOk();

    ParameterMap stored;
    ParseSettingString(settings.value("FilterDialog/ColorFilm/last used").toString(), &stored);
    EXPECT_EQ(stored.value(KeyVXva), -12);
    EXPECT_EQ(stored.value(KeySEmo), true);
}

TEST_F(DialogTest, AStoredScreenThatNoLongerFitsKeepsTheDefaultPlaceButRestoresTheRest)
{
    QByteArray screens;
    QDataStream stream(&screens, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_6);
    // One stored screen that no longer fits the screens present, so the saved geometry of 900 x
    // 700 at 300, 200 is not used.
    stream << qint32(1) << QRect(-5000, 0, 100000, 100000);
    QSettings().setValue("FilterDialog/screens", screens);
    QWidget other;
    other.setGeometry(300, 200, 900, 700);
    QSettings().setValue("FilterDialog/geometry", other.saveGeometry());
    QSettings().setValue("FilterDialog/ColorFilm/last tab", 1);
    QSettings().setValue("FilterDialog/ColorFilm/split mode", 7);

    PageDialog& shown = OpenDialog();

    EXPECT_EQ(shown.size(), QSize(800, 600));
    EXPECT_EQ(shown.pos(), QPoint(100, 100));
    // The tab still comes back, but the stored split mode 7 is not taken and the scene stays at 0.
    EXPECT_EQ(shown.findChild<QTabWidget*>()->currentIndex(), 1);
    EXPECT_EQ(shown.Scene()->GetSplitMode(), 0);
}

TEST_F(DialogTest, TheTitleNamesCategoryAndNameAndModifiedUntilCtrlS)
{
    FakeSettingsLibrary library(FakeSettingsLibrary::Everything());
    PageDialog& shown = OpenDialog();
    CurrentMap()[KeySEca] = QStringLiteral("Portrait");
    CurrentMap()[KeySEna] = QStringLiteral("Warm Skin");
    shown.OnUIParameterChanged(KeyVXva, 5);
    // The title adds category and name from SEca and SEna, with (modified) after a change.
    EXPECT_EQ(shown.windowTitle(), "Quillmark Velarix 3 | Color Film | Portrait | Warm Skin (modified)");

    // Save goes once to the user tree's onSaveCurrentSetting and clears the modified mark.
    shown.Save();

    EXPECT_EQ(library.userTree->calls.filter("onSaveCurrentSetting").size(), 1);
    EXPECT_EQ(shown.windowTitle(), "Quillmark Velarix 3 | Color Film | Portrait | Warm Skin");
}

TEST_F(DialogTest, CtrlSWithoutAUserTreeKeepsTheSettingModified)
{
    PageDialog& shown = OpenDialog();
    shown.OnUIParameterChanged(KeyVXva, 5);
    shown.Save();
    // With no user tree Save has nowhere to store, so SEmo stays true.
    EXPECT_TRUE(CurrentMap().value(KeySEmo).toBool());
}

TEST_F(DialogTest, ABlackAndWhiteRunIsTitledWithItsFilter)
{
    run.reset();
    // A run started with 0 as its second argument is titled with the Black and White filter.
    run = StartRun(&host, 0);
    EXPECT_EQ(OpenDialog().windowTitle(), "Quillmark Velarix 3 | Black and White Film");
}

TEST_F(DialogTest, TheLibraryBuildsTreesAndNotifierAndRunsImportPreferencesAboutAndMessages)
{
    FakeSettingsLibrary library(FakeSettingsLibrary::Everything());
    PageDialog& shown = OpenDialog();
    // The notifier is made before the two trees, 0 for factory and 1 for user settings, and it
    // checks for messages at once.
    EXPECT_EQ(library.calls, QStringList({"MakeNotifier", "MakeTree 0", "MakeTree 1"}));
    EXPECT_EQ(library.notifier->calls, QStringList({"CheckForMessages"}));
    EXPECT_EQ(library.factoryTree->toolTip(), "Built-in settings for the current filter.");
    EXPECT_EQ(library.userTree->toolTip(), "Custom settings you have saved.");
    // Both trees sit in one splitter, and every help entry is enabled.
    EXPECT_EQ(shown.findChild<QSplitter*>()->count(), 2);
    EXPECT_TRUE(EnabledMenuEntries(shown).isEmpty());

    // The import follows the start after a delay; under load the delay's timer may fire late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !library.calls.filter("RunSilentImport").isEmpty(); }, 20000));
    // The import runs once, against the user tree.
    EXPECT_EQ(library.calls.filter("RunSilentImport"), QStringList({"RunSilentImport userTree"}));

    QSignalSpy aborts(&shown, &FilterDialog::rerunFilterComingSoon);
    clock.now += 1000;
    shown.ShowPreferences();
    EXPECT_EQ(library.calls.filter("RunPreferences"), QStringList({"RunPreferences userTree"}));
    // Opening the preferences emits rerunFilterComingSoon once.
    EXPECT_EQ(aborts.count(), 1);
    shown.OnHelpMenuAbout();
    EXPECT_EQ(library.calls.last(), "RunAboutBox");
    shown.OnHelpMenuOpenNewsloftMessages();
    // The messages link is the page the notifier itself reports.
    EXPECT_EQ(library.notifier->calls.last(), "OpenNewsloftWebPage http://messages.quillmark.example/page");
}

TEST_F(DialogTest, NoImportOnceTheUserSettingsWereImported)
{
    // With the imported flag stored, no silent import is started within 300 ms.
    QSettings().setValue("FilterDialog/ColorFilm/User Settings Imported", true);
    FakeSettingsLibrary library(FakeSettingsLibrary::Everything());
    OpenDialog();
    QTest::qWait(300);
    EXPECT_TRUE(library.calls.filter("RunSilentImport").isEmpty());
}

// The start and Ctrl+L: which tree is asked, and who records the first undo step.
struct LastUsedCase
{
    // Also serves as the instance's name in the suite, through the name generator below.
    const char* name;
    bool stored;         // a "last used" text exists
    bool modified;       // its SEmo
    bool user;           // its SEus
    bool listed;         // the owning tree lists the setting
    bool unparsable;     // the text is no setting
    QString selectCall;  // the owning tree's call, empty for none
    bool recordedByTree; // the tree records the step once it applied the setting
    const char* title;
};

class LastUsedTest : public DialogTest, public ::testing::WithParamInterface<LastUsedCase>
{
};

TEST_P(LastUsedTest, TheStartLoadsLastUsedAndRecordsOneStep)
{
    const LastUsedCase& c = GetParam();
    FakeSettingsLibrary library(FakeSettingsLibrary::Everything());
    const ParameterMap setting =
        LastUsed({{KeyVXva, 44}, {KeySEna, "Grit"}, {KeySEca, "Street"}, {KeySEus, c.user}, {KeySEmo, false}});
    // Listed settings go into the user or factory map by the case's user flag, before the trees
    // copy the maps in MakeTree.
    if (c.listed)
        (c.user ? library.userSettings : library.factorySettings).insert("Street/Grit", setting);
    // The neutral setting is listed with an empty category, so its key is /Neutral.
    library.factorySettings.insert("/Neutral", CurrentMap());
    // An unparsable case stores text that is no setting. A stored one names the setting through
    // the localized SEls and SElc maps rather than SEna and SEca, yet the select calls still name
    // Street/Grit.
    if (c.stored && c.unparsable)
        QSettings().setValue("FilterDialog/ColorFilm/last used", "<no setting");
    else if (c.stored)
        StoreLastUsed(LastUsed({{KeyVXva, 44},
                                {KeySEls, QVariantMap {{"en_US", "Grit"}}},
                                {KeySElc, QVariantMap {{"en_US", "Street"}}},
                                {KeySEmo, c.modified},
                                {KeySEus, c.user}}));

    PageDialog& shown = OpenDialog();

    // The case's user flag picks which tree owns the setting.
    FakeSettingsTree* owner = c.user ? library.userTree : library.factoryTree;
    EXPECT_EQ(owner->calls.filter("SelectSettingLater").join(','), c.selectCall);
    EXPECT_EQ(shown.windowTitle(), c.title);
    // When the tree applies the setting, its AddUndoStep records the only step, so none exists
    // until ApplyPending. Otherwise the dialog recorded the step itself.
    EXPECT_EQ(shown.History().Entries().size(), c.recordedByTree ? 0 : 1);
    owner->ApplyPending();
    EXPECT_EQ(shown.History().Entries().size(), 1);
    // VXva is 44 wherever stored text was read, even where the tree had nothing to apply, and the
    // neutral 0 otherwise.
    EXPECT_EQ(CurrentMap().value(KeyVXva).toInt(), c.stored && !c.unparsable ? 44 : 0);
    EXPECT_EQ(shown.slider->findChild<QSpinBox*>()->value(), CurrentMap().value(KeyVXva).toInt());

    // Ctrl+L later does the same again.
    owner->calls.clear();
    // Ctrl+L repeats the start's select call exactly.
    shown.LoadLastSettings();
    EXPECT_EQ(owner->calls.filter("SelectSettingLater").join(','), c.selectCall);
}

// Traced: in AUserSettingGoneKeepsTheLoadedValues the user tree is asked to apply Street/Grit but
// does not list it, so pending stays empty, ApplyPending does nothing, and the dialog's own step
// and the loaded 44 remain. In UnparsableLeavesTheNeutralValues the call names an empty category
// and name, which no tree lists.
INSTANTIATE_TEST_SUITE_P(
    Starts, LastUsedTest,
    ::testing::Values(LastUsedCase {"NoLastUsedAppliesNeutral", false, false, false, true, false,
                                    "SelectSettingLater /Neutral apply=1 deselect=0", true,
                                    "Quillmark Velarix 3 | Color Film"},
                      LastUsedCase {"UnmodifiedFactorySettingIsAppliedByItsTree", true, false, false, true, false,
                                    "SelectSettingLater Street/Grit apply=1 deselect=0", true,
                                    "Quillmark Velarix 3 | Color Film | Street | Grit"},
                      LastUsedCase {"ModifiedIsShownUnselected", true, true, false, true, false,
                                    "SelectSettingLater Street/Grit apply=0 deselect=1", false,
                                    "Quillmark Velarix 3 | Color Film | Street | Grit (modified)"},
                      LastUsedCase {"AUserSettingGoneKeepsTheLoadedValues", true, false, true, false, false,
                                    "SelectSettingLater Street/Grit apply=1 deselect=0", false,
                                    "Quillmark Velarix 3 | Color Film | Street | Grit"},
                      LastUsedCase {"UnparsableLeavesTheNeutralValues", true, false, false, false, true,
                                    "SelectSettingLater / apply=1 deselect=0", false,
                                    "Quillmark Velarix 3 | Color Film"}),
    [](const ::testing::TestParamInfo<LastUsedCase>& info) { return std::string(info.param.name); });

} // namespace
