/*
 * Tests how the settings tree lists setting files, builds tooltips and applies settings when one
 * is selected. SettingsListing writes files of many kinds into the user folder and checks which
 * the tree lists and in what order. SettingsSelection writes five factory and two user settings
 * with distinct markers and spies on each tree's AddUndoStep signal, so a test can tell which file
 * was applied and whether an undo step was recorded. Selection is shared between the trees:
 * applying from one clears the other, and the next and previous slots step through whichever tree
 * holds the selection. SelectSettingLater acts only after the event loop runs, so those tests wait
 * on the signal, a condition or the due timers.
 */
#include "tests/library/SettingsTreeFixture.h"
#include "tests/support/DesktopDataFolders.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace {

// Rewrites a setting file's text (UTF-16LE, byte-order mark kept).
void ReplaceInFile(const QString& path, const QString& from, const QString& to)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Assumes the writer's UTF-16LE output; the byte-order mark stays as the first code unit and
    // is written back with the rest.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    ASSERT_TRUE(text.contains(from));
    text.replace(from, to);
    // Truncated before writing, since the new text may be shorter than the old.
    file.resize(0);
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class SettingsListing : public SettingsTreeTest
{
};

TEST_F(SettingsListing, SettingsWithoutCategoryFirstThenCollapsedCategoriesByCodeUnits)
{
    WriteSetting(userFolder, "apple.f1s", "apple", "");
    WriteSetting(userFolder, "Zebra.f1s", "Zebra", "");
    WriteSetting(userFolder, "Bright.f1s", "Bright", "");
    // A name starting with a dot is still listed, inside its category.
    WriteSetting(userFolder, ".Sunset.f1s", ".Sunset", "portrait");
    WriteSetting(userFolder, "portrait__Soft.f1s", "Soft", "portrait");
    WriteSetting(userFolder, "Landscape__Sky.f1s", "Sky", "Landscape");
    // Another filter's setting must not show in the ColorFilm tree.
    WriteSetting(userFolder, "Other filter.f1s", "Other filter", "", "", 0, "BlackAndWhite");
    // These copies carry a changed product name or format version, so the tree must skip both.
    ReplaceInFile(WriteSetting(userFolder, "Other product.f1s", "Other product", ""), "Velarix 3", "Velarix 2");
    ReplaceInFile(WriteSetting(userFolder, "Other version.f1s", "Other version", ""), "\"1.0\"", "\"2.0\"");
    QFile notXml(userFolder + "/Broken.f1s");
    ASSERT_TRUE(notXml.open(QIODevice::WriteOnly));
    notXml.write("not a setting");
    notXml.close();
    // The contents are right but the extension is not, so it is not listed.
    WriteSetting(userFolder, "Wrong extension.xml", "Wrong extension", "");
    // A directory with the setting extension must be skipped too.
    QDir().mkpath(userFolder + "/Folder.f1s");

    MakeTrees();

    // Settings without a category come first, sorted by code unit, so Bright and Zebra come before
    // apple. Categories follow in the same order, Landscape before portrait, each with its
    // settings.
    EXPECT_EQ(Listing(*userTree),
              QStringList({"Bright", "Zebra", "apple", "Landscape", "  Sky", "portrait", "  .Sunset", "  Soft"}));
    for (const char* category : {"Landscape", "portrait"})
        EXPECT_FALSE(Find(*userTree, category)->isExpanded()) << category;
    // Each setting item keeps its file path under Qt::UserRole.
    EXPECT_EQ(Find(*userTree, "Sky")->data(0, Qt::UserRole).toString(), userFolder + "/Landscape__Sky.f1s");
    EXPECT_TRUE(userTree->HasSetting("Landscape", "Sky"));
    EXPECT_TRUE(userTree->HasSetting("", "apple"));
    // HasSetting matches category and name together.
    EXPECT_FALSE(userTree->HasSetting("", "Sky"));
    EXPECT_FALSE(userTree->HasSetting("portrait", "Sky"));
    // The factory folder exists but is empty: PopulateList succeeds and lists nothing.
    EXPECT_TRUE(factoryTree->PopulateList());
    EXPECT_EQ(factoryTree->topLevelItemCount(), 0);
}

TEST_F(SettingsListing, MissingFolderAnswersFalseAndStaysEmpty)
{
    WriteSetting(factoryFolder, "Gone.f1s", "Gone", "");
    MakeTrees();
    ASSERT_EQ(factoryTree->topLevelItemCount(), 1);
    QDir(factoryFolder).removeRecursively();
    // Once the folder is gone, PopulateList answers false and clears the items it had.
    EXPECT_FALSE(factoryTree->PopulateList());
    EXPECT_EQ(factoryTree->topLevelItemCount(), 0);
}

TEST_F(SettingsListing, WithoutFactoryRootNothingIsListedOrCreated)
{
    QDir(ProductFolder(GetCommonDataFolder())).removeRecursively();
    MakeTrees();
    EXPECT_FALSE(factoryTree->PopulateList());
    // No folder may be created, neither at the filesystem root nor under the product folder.
    EXPECT_FALSE(QDir("/ColorFilm").exists());
    EXPECT_FALSE(QDir(factoryFolder).exists());
}

// A desktop whose list of data folders starts with folders of its own (GNOME's, or flatpak's
// exports): the factory settings of the first entry that holds the product folder are listed and
// applied; with no entry holding it, none are listed.
TEST_F(SettingsListing, FactorySettingsComeFromTheFirstDataFolderThatHoldsTheProductFolder)
{
    // Each case sets up its own data-folder list and returns the product folder it expects, or an
    // empty string when no entry holds one.
    for (const velarix::test::DesktopDataFolders& desktop :
         velarix::test::DesktopDataFolderCases(velarix::test::HomeFile("desktop-lists"))) {
        SCOPED_TRACE(desktop.name);
        const QString product = desktop.Prepare();
        if (!product.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(product + "/ColorFilm"));
            WriteSetting(product + "/ColorFilm", "Street__Dusk.f1s", "Dusk", "Street", "", 37);
        }
        // XDG_DATA_DIRS holds this case's list only while the trees are built and checked.
        const velarix::test::ScopedVariable dirs("XDG_DATA_DIRS", desktop.list);

        MakeTrees();

        if (product.isEmpty()) {
            EXPECT_EQ(factoryTree->topLevelItemCount(), 0);
            continue;
        }
        // The listing, with marker 37 and the name Dusk applied on selection, shows the file came
        // from that folder.
        EXPECT_EQ(Listing(*factoryTree), QStringList({"Street", "  Dusk"}));
        ASSERT_NE(Find(*factoryTree, "Dusk"), nullptr);
        factoryTree->setCurrentItem(Find(*factoryTree, "Dusk"));
        EXPECT_EQ(CurrentMarker(), 37);
        EXPECT_EQ(Current(KeySEna), "Dusk");
    }
}

TEST(WrapToolTipText, BreaksAfterTheBlankThatPassesFortyCharacters)
{
    const QString forty(40, QLatin1Char('x'));
    const struct
    {
        QString text;
        QString tooltip;
    } cases[] = {
        {"Warm tones with lifted shadows and soft grain for portraits",
         "Warm tones with lifted shadows and soft grain \nfor portraits "},
        {"Thirty-nine characters of a description", "Thirty-nine characters of a description"},
        {forty, forty + " \n"},
        {"", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(WrapToolTipText(entry.text), entry.tooltip) << entry.text.toStdString();
    // The words up to "soft " make exactly 40 characters, which does not pass forty; "grain "
    // brings the line to 46, so the newline sits at index 46.
    EXPECT_EQ(WrapToolTipText(cases[0].text).indexOf('\n'), 46);
    // The 39-character case checks its own length, so it stays just under the limit and comes back
    // unchanged.
    EXPECT_EQ(cases[1].text.size(), 39);
}

TEST_F(SettingsListing, TooltipIsTheWrappedDescriptionOrTheName)
{
    WriteSetting(userFolder, "Warm.f1s", "Warm", "", "Warm tones with lifted shadows and soft grain for portraits");
    WriteSetting(userFolder, "Plain.f1s", "Plain", "");
    MakeTrees();
    // With a description the tooltip is the wrapped description; without one it is the name.
    EXPECT_EQ(Find(*userTree, "Warm")->toolTip(0), "Warm tones with lifted shadows and soft grain \nfor portraits ");
    EXPECT_EQ(Find(*userTree, "Plain")->toolTip(0), "Plain");
    EXPECT_TRUE(Find(*userTree, "Plain")->toolTip(0) == Find(*userTree, "Plain")->text(0));
}

// A name or description that holds markup shows in the tooltip as it stands.
TEST_F(SettingsListing, TooltipShowsTheNameOrDescriptionAsItStands)
{
    // Names and descriptions with a tag, an ampersand, an escaped entity and an image tag.
    const struct
    {
        const char* file;
        QString name;
        QString description;
    } rows[] = {
        {"Bold.f1s", "<b>Bold</b>", ""},
        {"Tom.f1s", "Tom", "Tom & <i>Jerry</i>"},
        {"Less.f1s", "Less", "a&lt;b"},
        {"Image.f1s", "<img src=\"&#47;dev&#47;zero\">", ""},
    };
    for (const auto& row : rows)
        WriteSetting(userFolder, row.file, row.name, "", row.description);
    MakeTrees();
    for (const auto& row : rows) {
        const QTreeWidgetItem* item = Find(*userTree, row.name);
        ASSERT_NE(item, nullptr) << row.file;
        const QString tip = item->toolTip(0);
        QTextDocument shown;
        // Rendered as a tooltip would be, as HTML only when Qt guesses rich text. The shown text
        // must then equal the raw name or the wrapped description.
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText().toStdString(),
                  (row.description.isEmpty() ? row.name : WrapToolTipText(row.description)).toStdString());
    }
}

class SettingsSelection : public SettingsTreeTest
{
protected:
    SettingsSelection()
    {
        // Factory markers 11 to 15 and user markers 21 and 22, so CurrentMarker tells which file
        // was applied.
        WriteSetting(factoryFolder, "Alpha.f1s", "Alpha", "", "", 11);
        WriteSetting(factoryFolder, "Beta.f1s", "Beta", "", "", 12);
        WriteSetting(factoryFolder, "Cat__Gamma.f1s", "Gamma", "Cat", "", 13);
        WriteSetting(factoryFolder, "Cat__Delta.f1s", "Delta", "Cat", "", 14);
        WriteSetting(factoryFolder, "Dog__Epsilon.f1s", "Epsilon", "Dog", "", 15);
        WriteSetting(userFolder, "Mine.f1s", "Mine", "", "", 21);
        WriteSetting(userFolder, "Own__Yours.f1s", "Yours", "Own", "", 22);
        MakeTrees();
        // The spies are made after MakeTrees, so nothing that happens while the trees are built is
        // counted.
        factoryUndo = std::make_unique<QSignalSpy>(factoryTree.get(), &SettingsTreeBase::AddUndoStep);
        userUndo = std::make_unique<QSignalSpy>(userTree.get(), &SettingsTreeBase::AddUndoStep);
    }

    QString CurrentName(const QTreeWidget& tree) const { return tree.currentItem() ? tree.currentItem()->text(0) : ""; }

    std::unique_ptr<QSignalSpy> factoryUndo;
    std::unique_ptr<QSignalSpy> userUndo;
};

TEST_F(SettingsSelection, SelectingAppliesTheSettingAsUserOrFactoryAndClearsTheOtherTree)
{
    factoryTree->setCurrentItem(Find(*factoryTree, "Gamma"));
    EXPECT_EQ(CurrentMarker(), 13);
    // A factory setting is applied with KeySEus false, a user setting with it true.
    EXPECT_FALSE(CurrentGeneralFilter->GetParameterMap().value(KeySEus).toBool());
    EXPECT_EQ(Current(KeySEna), "Gamma");
    EXPECT_EQ(Current(KeySEca), "Cat");
    // Each applied selection records one undo step.
    EXPECT_EQ(factoryUndo->count(), 1);

    userTree->setCurrentItem(Find(*userTree, "Mine"));
    EXPECT_EQ(CurrentMarker(), 21);
    EXPECT_TRUE(CurrentGeneralFilter->GetParameterMap().value(KeySEus).toBool());
    EXPECT_EQ(userUndo->count(), 1);
    // Selecting in the user tree clears the factory tree's selection, and the other way round.
    EXPECT_TRUE(factoryTree->selectedItems().isEmpty());

    factoryTree->setCurrentItem(Find(*factoryTree, "Alpha"));
    EXPECT_TRUE(userTree->selectedItems().isEmpty());
    EXPECT_EQ(CurrentMarker(), 11);
}

TEST_F(SettingsSelection, CategoryItemDoesNothing)
{
    userTree->setCurrentItem(Find(*userTree, "Mine"));
    // A category item applies nothing: the marker, the undo count and the user selection stay as
    // they were.
    factoryTree->setCurrentItem(Find(*factoryTree, "Cat"));
    EXPECT_EQ(CurrentMarker(), 21);
    EXPECT_EQ(factoryUndo->count(), 0);
    EXPECT_EQ(CurrentName(*userTree), "Mine");
    EXPECT_TRUE(userTree->HasSelectedSetting());
    EXPECT_FALSE(factoryTree->HasSelectedSetting());
}

TEST_F(SettingsSelection, UnreadableFileStillAddsAnUndoStep)
{
    factoryTree->setCurrentItem(Find(*factoryTree, "Alpha"));
    QFile::remove(userFolder + "/Mine.f1s");
    // The file is gone, so the marker stays 11; an undo step is still recorded and the factory
    // selection is still cleared.
    userTree->setCurrentItem(Find(*userTree, "Mine"));
    EXPECT_EQ(CurrentMarker(), 11);
    EXPECT_EQ(userUndo->count(), 1);
    EXPECT_TRUE(factoryTree->selectedItems().isEmpty());
}

TEST_F(SettingsSelection, NextAndPreviousWalkEverySettingOfTheSelectedTreeWithoutWrap)
{
    factoryTree->movetoNextSetting();
    EXPECT_EQ(factoryUndo->count(), 0); // nothing selected anywhere

    // The walk follows the listing: Alpha, Beta, then Cat's Delta and Gamma, then Dog's Epsilon.
    // Category items are skipped, and the last step stays on Epsilon.
    factoryTree->setCurrentItem(Find(*factoryTree, "Alpha"));
    QStringList walked {CurrentName(*factoryTree)};
    for (int step = 0; step < 5; ++step) {
        factoryTree->movetoNextSetting();
        walked.append(CurrentName(*factoryTree));
    }
    EXPECT_EQ(walked, QStringList({"Alpha", "Beta", "Delta", "Gamma", "Epsilon", "Epsilon"}));
    EXPECT_EQ(CurrentMarker(), 15);
    // One step for selecting Alpha plus one for each of the four moves; the step that stays on
    // Epsilon adds none.
    EXPECT_EQ(factoryUndo->count(), 5);

    walked = QStringList {};
    for (int step = 0; step < 5; ++step) {
        factoryTree->movetoPreviousSetting();
        walked.append(CurrentName(*factoryTree));
    }
    // Four moves back, then a stay on Alpha.
    EXPECT_EQ(walked, QStringList({"Gamma", "Delta", "Beta", "Alpha", "Alpha"}));
    EXPECT_EQ(CurrentMarker(), 11);

    // The factory tree's slots step through the user tree once it holds the selection.
    userTree->setCurrentItem(Find(*userTree, "Mine"));
    factoryTree->movetoNextSetting();
    EXPECT_EQ(CurrentName(*userTree), "Yours");
    EXPECT_EQ(CurrentMarker(), 22);
    // Yours is the user tree's last setting, so this step stays on it.
    factoryTree->movetoNextSetting();
    EXPECT_EQ(CurrentName(*userTree), "Yours");
    factoryTree->movetoPreviousSetting();
    EXPECT_EQ(CurrentName(*userTree), "Mine");
    EXPECT_TRUE(factoryTree->selectedItems().isEmpty());
}

TEST_F(SettingsSelection, SelectLaterLoadsOrOnlySelects)
{
    // With the third argument true, the setting is applied once the event loop runs and its
    // category is expanded; the undo signal marks it done.
    userTree->SelectSettingLater("Own", "Yours", true, false);
    ASSERT_TRUE(userUndo->wait(velarix::test::WaitLimitMilliseconds));
    EXPECT_EQ(CurrentName(*userTree), "Yours");
    EXPECT_TRUE(Find(*userTree, "Own")->isExpanded());
    EXPECT_EQ(CurrentMarker(), 22);

    // With it false, the item only becomes current: the marker stays 22 and no undo step is
    // recorded, yet the user selection is still cleared.
    factoryTree->SelectSettingLater("Dog", "Epsilon", false, false);
    ASSERT_TRUE(WaitUntil([&] { return CurrentName(*factoryTree) == "Epsilon"; }));
    EXPECT_EQ(CurrentMarker(), 22);
    EXPECT_EQ(factoryUndo->count(), 0);
    EXPECT_TRUE(userTree->selectedItems().isEmpty());
}

TEST_F(SettingsSelection, SelectLaterWithDeselectScrollsAndClears)
{
    // With the fourth argument true, the setting is applied and its category expanded, and
    // afterwards no item stays current or selected.
    factoryTree->SelectSettingLater("Dog", "Epsilon", true, true);
    ASSERT_TRUE(WaitUntil([&] { return CurrentMarker() == 15; })) << CurrentMarker();
    EXPECT_TRUE(Find(*factoryTree, "Dog")->isExpanded());
    EXPECT_TRUE(factoryTree->selectedItems().isEmpty());
    EXPECT_EQ(factoryTree->currentItem(), nullptr);
}

TEST_F(SettingsSelection, SelectLaterOnTheSelectedSettingWritesItsTextsAndTheNextClickStillLoads)
{
    factoryTree->setCurrentItem(Find(*factoryTree, "Gamma"));
    // Changes the applied name, category and marker by hand after Gamma was selected.
    CurrentGeneralFilter->GetParameterMap().insert(KeySEna, "Edited");
    CurrentGeneralFilter->GetParameterMap().insert(KeySEca, "Elsewhere");
    CurrentGeneralFilter->GetParameterMap().insert(KeyCFsb, 99);

    // Selecting the item that is already current rewrites only the name and category: the marker
    // stays 99 and the undo count stays 1.
    factoryTree->SelectSettingLater("Cat", "Gamma", false, false);
    ASSERT_TRUE(WaitUntil([&] { return Current(KeySEna) == "Gamma"; }));
    EXPECT_EQ(Current(KeySEca), "Cat");
    EXPECT_EQ(CurrentMarker(), 99);
    EXPECT_EQ(factoryUndo->count(), 1);

    // Selecting a different item still loads it and records a step.
    factoryTree->setCurrentItem(Find(*factoryTree, "Delta"));
    EXPECT_EQ(CurrentMarker(), 14);
    EXPECT_EQ(factoryUndo->count(), 2);
}

TEST_F(SettingsSelection, SelectLaterOfAMissingSettingSelectsNothing)
{
    factoryTree->SelectSettingLater("Dog", "Nobody", true, false);
    factoryTree->SelectSettingLater("", "Gamma", true, false); // the latest call wins; Gamma has a category
    // After the due timers have run, neither a missing name nor a category mismatch makes any item
    // current or applies anything.
    ASSERT_TRUE(velarix::test::RunTimersDueWithin(50));
    EXPECT_EQ(factoryTree->currentItem(), nullptr);
    EXPECT_EQ(factoryUndo->count(), 0);
}

} // namespace
