/*
 * Drives the user settings tree through saving, replacing, renaming, deleting and editing
 * settings, and checks both the files written to the user folder and the rows the tree lists. The
 * fixture writes one factory setting and one categorised user setting, builds both trees, and sets
 * KeyCFsb to 40 on the current filter, so every test starts from known files and known current
 * parameters. Enter must be called before the action that opens the properties dialog, because it
 * installs the handler that fills in and accepts that dialog. BoxTexts then gathers the messages
 * the two prompt recorders saw, so a test can check what the user was told.
 */
#include "filter/SafeFileWriter.h"
#include "filter/SettingReader.h"
#include "library/EditSettingsDlg.h"
#include "library/SettingFileName.h"
#include "system/ReplacementFile.h"
#include "tests/library/SettingsTreeFixture.h"
#include "tests/support/LongNames.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Write always reports failure without touching the file, so saves through this writer show what
// the tree does when writing fails.
class FailingWriter : public SafeFileWriter
{
protected:
    bool Write(ReplacementFile&, const QByteArray&) override { return false; }
};

// What the user enters into "Settings Properties"; an empty category chooses "None".
struct Properties
{
    QString name;
    QString newCategory;
    QString description;
};

class UserSettingManagement : public SettingsTreeTest
{
protected:
    // Alpha, in the factory folder, carries 11, and Yours, in category Own with description Kept,
    // carries 22. The last argument ends up as the file's KeyCFsb, which
    // EditingTheNameMovesTheFile reads back.
    UserSettingManagement()
    {
        WriteSetting(factoryFolder, "Alpha.f1s", "Alpha", "", "", 11);
        yoursPath = WriteSetting(userFolder, "Own__Yours.f1s", "Yours", "Own", "Kept", 22);
        MakeTrees();
        // Sets the current parameters to 40, a value neither file holds, so a save that writes the
        // current parameters can be told apart from one that copies a file.
        CurrentGeneralFilter->GetParameterMap().insert(KeyCFsb, 40);
    }

    // Answers the properties dialog with the values and OK; records the dialog's starting state.
    void Enter(const Properties& properties)
    {
        // The handler runs later, when the tree opens the dialog, so properties is captured by
        // value. Before it overwrites the fields, it copies the name and description the dialog
        // opened with into shownName and shownDescription.
        treePrompts.dialogHandler = [this, properties](QDialog& dialog) {
            auto& edit = dynamic_cast<EditSettingsDlg&>(dialog);
            shownName = edit.findChild<QLineEdit*>("name")->text();
            shownDescription = edit.findChild<QPlainTextEdit*>("description")->toPlainText();
            edit.findChild<QLineEdit*>("name")->setText(properties.name);
            edit.findChild<QPlainTextEdit*>("description")->setPlainText(properties.description);
            // Checks None for an empty category and New otherwise, then types the category into
            // the new-category field. A category therefore always arrives as a new one, and a name
            // equal to an existing category is how joining that category is tested.
            for (QRadioButton* button : edit.findChildren<QRadioButton*>())
                if (button->text() == (properties.newCategory.isEmpty() ? "None" : "New"))
                    button->setChecked(true);
            edit.findChild<QLineEdit*>("newCategory")->setText(properties.newCategory);
            edit.accept();
            // After accept, the result is Accepted only if the dialog's own check passed;
            // EmptyNameIsRefused shows Rejected for an empty name.
            return edit.result();
        };
    }

    // Texts from prompts come first, then those from treePrompts, each in the order its boxes list
    // holds them.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : prompts.boxes)
            texts.append(box.text);
        for (const auto& box : treePrompts.boxes)
            texts.append(box.text);
        return texts;
    }

    // A load failure fails the test and names the path, but the map is still returned so the
    // following checks run and report the missing values.
    static ParameterMap Load(const QString& path)
    {
        ParameterMap map;
        EXPECT_TRUE(LoadSettingFile(path, &map)) << path.toStdString();
        return map;
    }

    QString yoursPath;
    QString shownName;
    QString shownDescription;
};

TEST_F(UserSettingManagement, FileNamesReplaceTheReservedCharacters)
{
    // Each reserved character becomes a dash, a number and a dash. For example, '/' in category
    // B/W gives B-5-W, and ':' and '?' in the name give -2- and -9-. A non-empty category is
    // joined to the name by two underscores, and an empty one leaves the name alone. The a-2-b row
    // shows that text which already looks escaped is kept as typed, and the .Sunset row shows that
    // a leading dot is kept.
    const struct
    {
        QString category;
        QString name;
        QString fileName;
    } cases[] = {
        {"B/W", "Sky: blue?", "B-5-W__Sky-2- blue-9-.f1s"},
        {"", "Sky: blue?", "Sky-2- blue-9-.f1s"},
        {"", "a\\b", "a-1-b.f1s"},
        {"", "a<b", "a-3-b.f1s"},
        {"", "a>b", "a-4-b.f1s"},
        {"", "a|b", "a-6-b.f1s"},
        {"", "a\"b", "a-7-b.f1s"},
        {"", "a*b", "a-8-b.f1s"},
        {"", "a'b", "a-10-b.f1s"},
        {"", "a-2-b", "a-2-b.f1s"},
        {"", ".Sunset", ".Sunset.f1s"},
    };
    // The whole path is compared, so the result must also start with the user folder.
    for (const auto& entry : cases)
        EXPECT_EQ(MakeSettingFileName(entry.category, entry.name), userFolder + "/" + entry.fileName)
            << entry.name.toStdString();
}

TEST_F(UserSettingManagement, SaveWritesTheCurrentParametersWithTrimmedDescription)
{
    // The spy is cleared after Alpha is selected, so it counts only signals from the save, and the
    // save is expected to emit none.
    QSignalSpy loaded(CurrentGeneralFilter, &GeneralFilter::newSettingLoaded);
    factoryTree->setCurrentItem(Find(*factoryTree, "Alpha"));
    // Changing the current parameters after Alpha is loaded means a saved 41 proves the file was
    // written from the current parameters rather than copied from Alpha.
    CurrentGeneralFilter->GetParameterMap().insert(KeyCFsb, 41);
    loaded.clear();
    // The spaces and newlines around the description must be gone from the saved KeySEde.
    Enter({"Sky: blue?", "B/W", "  \n Clear sky \n "});

    userTree->onSaveCurrentSetting();

    // The dialog opens with the name of the factory setting that was selected.
    EXPECT_EQ(shownName, "Alpha");
    const QString path = userFolder + "/B-5-W__Sky-2- blue-9-.f1s";
    const ParameterMap saved = Load(path);
    EXPECT_EQ(saved.value(KeyCFsb).toInt(), 41);
    EXPECT_EQ(saved.value(KeySEde).toString(), "Clear sky");
    EXPECT_EQ(saved.value(KeySEca).toString(), "B/W");
    EXPECT_EQ(Current(KeySEna), "Sky: blue?");
    EXPECT_EQ(loaded.count(), 0);
    // The new row may be selected after onSaveCurrentSetting returns, so the test waits for it.
    ASSERT_TRUE(WaitUntil([&] { return userTree->currentItem() && userTree->currentItem()->text(0) == "Sky: blue?"; }));
    // Listing indents each setting by two spaces under its category row; here B/W is listed before
    // Own.
    EXPECT_EQ(Listing(*userTree), QStringList({"B/W", "  Sky: blue?", "Own", "  Yours"}));
    // Selecting the saved setting in the user tree leaves nothing selected in the factory tree.
    EXPECT_TRUE(factoryTree->selectedItems().isEmpty());
    EXPECT_EQ(CurrentMarker(), 41);
}

TEST_F(UserSettingManagement, SaveOverAnExistingSettingAsksFirst)
{
    const QByteArray before = Read(yoursPath);
    Enter({"Yours", "Own", "New text"});
    // Both recorders answer No, so the replace question is refused whichever of them asks it.
    prompts.answer = treePrompts.answer = QMessageBox::No;
    userTree->onSaveCurrentSetting();
    ASSERT_EQ(BoxTexts(), QStringList(" 'Yours' already exists. Would you like to replace it? This operation cannot be "
                                      "undone."));
    EXPECT_EQ(Read(yoursPath), before);

    prompts.answer = treePrompts.answer = QMessageBox::Yes;
    userTree->onSaveCurrentSetting();
    // With Yes, the file is overwritten from the current parameters, which hold 40 from the
    // fixture, not the file's own 22.
    EXPECT_EQ(Load(yoursPath).value(KeyCFsb).toInt(), 40);
    EXPECT_EQ(Listing(*userTree), QStringList({"Own", "  Yours"}));
}

// A setting whose file name the folder takes is saved, however long the name: its new file beside
// it has a name that fits the folder, and nothing is left of it.
TEST_F(UserSettingManagement, SettingsOfLongNamesAreSaved)
{
    for (const QString& fileName : velarix::test::LongNames(".f1s")) {
        // chopped(4) removes ".f1s", and the name is entered with no category, so the file must be
        // named exactly as LongNames gave it.
        const QString name = fileName.chopped(4);
        // The trace shows only the byte length and the first character, not the whole long name.
        SCOPED_TRACE(QString("%1 bytes: %2").arg(fileName.toUtf8().size()).arg(name.left(1)).toStdString());
        Enter({name, "", ""});
        userTree->onSaveCurrentSetting();
        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join('\n').toStdString();
        EXPECT_EQ(Load(userFolder + "/" + fileName).value(KeySEna).toString(), name);
        // No file whose name starts with a dot, hidden or not, may remain after the save.
        EXPECT_EQ(QDir(userFolder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A setting whose file name would be longer than its folder takes is not saved, and the box says
// why.
TEST_F(UserSettingManagement, ANameLongerThanTheFolderTakesIsSaidSo)
{
    // 256 bytes of name plus the 4 bytes of ".f1s" gives the 260 the message reports, which is
    // above the 255 the folder takes.
    const QString name = velarix::test::NameOfBytes("x", 256, "");
    Enter({name, "", ""});
    userTree->onSaveCurrentSetting();
    ASSERT_FALSE(BoxTexts().isEmpty());
    EXPECT_EQ(BoxTexts().last().toStdString(),
              ("The file could not be written: its name, '" + name +
               ".f1s', takes 260 bytes, and its folder takes names of at most 255. Please choose a shorter name or "
               "category.")
                  .toStdString());
    // Only the fixture's file remains, so nothing at all was written for the refused name.
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files | QDir::Hidden), QStringList {"Own__Yours.f1s"});
}

TEST_F(UserSettingManagement, FailedWriteKeepsTheOldFileByteIdentical)
{
    const QByteArray before = Read(yoursPath);
    // Every write from here on goes through FailingWriter, including the rename below.
    userTree->UseFileWriter(std::make_unique<FailingWriter>());
    Enter({"Yours", "Own", "Replaced"});
    userTree->onSaveCurrentSetting();
    EXPECT_EQ(BoxTexts().last(), "The file could not be written.");
    EXPECT_EQ(Read(yoursPath), before);
    EXPECT_EQ(Listing(*userTree), QStringList({"Own", "  Yours"}));

    // A rename through the menu must fail the same way: the old file keeps its bytes and no file
    // appears under the new name.
    Enter({"Renamed", "", "Replaced"});
    RunMenuEntry("Yours", "Edit Name, Category, or Comment");
    EXPECT_EQ(BoxTexts().last(), "The file could not be written.");
    EXPECT_EQ(Read(yoursPath), before);
    EXPECT_FALSE(QFile::exists(userFolder + "/Renamed.f1s"));
    EXPECT_EQ(Listing(*userTree), QStringList({"Own", "  Yours"}));
}

TEST_F(UserSettingManagement, PropertiesDialogStartsFromTheCategory)
{
    // checked is the radio button expected to be selected; the three bools are the expected
    // enabled states of the category list, the Existing button and the new-category field.
    const struct
    {
        QString category;
        QStringList categories;
        const char* checked;
        bool listEnabled;
        bool existingEnabled;
        bool newEnabled;
    } cases[] = {
        {"", {}, "None", false, false, false},
        {"", {"Own"}, "None", false, true, false},
        {"Own", {"Own", "Zoo"}, "Existing", true, true, false},
        {"own", {"Own"}, "New", false, true, true},
    };
    for (const auto& entry : cases) {
        // The dialog is built directly, without a tree. With no categories, Existing is disabled.
        // A listed category selects Existing. 'own' against 'Own' selects New, so the match is
        // case-sensitive. Category() returns the given category in every row, including the empty
        // one.
        EditSettingsDlg dialog(nullptr, "Name", entry.category, entry.categories, "");
        QString checked;
        for (QRadioButton* button : dialog.findChildren<QRadioButton*>()) {
            if (button->isChecked())
                checked = button->text();
            if (button->text() == "Existing") {
                EXPECT_EQ(button->isEnabled(), entry.existingEnabled) << entry.category.toStdString();
            }
        }
        EXPECT_EQ(checked, entry.checked);
        EXPECT_EQ(dialog.findChild<QComboBox*>("categories")->isEnabled(), entry.listEnabled);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("newCategory")->isEnabled(), entry.newEnabled);
        EXPECT_EQ(dialog.Category(), entry.category);
        EXPECT_EQ(dialog.windowTitle(), "Settings Properties");
    }
}

TEST_F(UserSettingManagement, EmptyNameIsRefused)
{
    // An empty name raises a box and leaves the result Rejected, while a single space counts as
    // not empty and is accepted.
    EditSettingsDlg dialog(nullptr, "", "", {}, "");
    dialog.accept();
    EXPECT_EQ(BoxTexts(), QStringList("The Name cannot be empty"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.findChild<QLineEdit*>("name")->setText(" ");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(UserSettingManagement, NewCategoryEqualToAnExistingOneJoinsIt)
{
    // A new category typed as Own, which already exists, puts the setting under the existing Own
    // row instead of a second one, and that row ends up expanded.
    Enter({"Second", "Own", ""});
    userTree->onSaveCurrentSetting();
    EXPECT_EQ(Listing(*userTree), QStringList({"Own", "  Second", "  Yours"}));
    EXPECT_TRUE(Find(*userTree, "Own")->isExpanded());
}

TEST_F(UserSettingManagement, DeletingTheLastSettingTakesTheCategoryAlong)
{
    // With No, the file stays and the question is the only box. With Yes, the file is deleted, and
    // because Yours was the only setting in Own, the category row goes too and the tree is left
    // empty.
    treePrompts.answer = QMessageBox::No;
    RunMenuEntry("Yours", "Delete");
    EXPECT_TRUE(QFile::exists(yoursPath));
    EXPECT_EQ(BoxTexts(), QStringList("Are you sure you want to delete 'Yours'? This operation cannot be undone."));

    treePrompts.answer = QMessageBox::Yes;
    RunMenuEntry("Yours", "Delete");
    EXPECT_FALSE(QFile::exists(yoursPath));
    EXPECT_EQ(userTree->topLevelItemCount(), 0);
}

TEST_F(UserSettingManagement, EditingOnlyTheDescriptionKeepsTheFileAndAppliesIt)
{
    // Applying the edited setting comes after the menu call, so the test waits for AddUndoStep
    // before checking that the marker is Yours's 22.
    QSignalSpy undo(userTree.get(), &SettingsTreeBase::AddUndoStep);
    Enter({"Yours", "Own", "Changed"});
    RunMenuEntry("Yours", "Edit Name, Category, or Comment");
    // The dialog opened with the stored description, Kept.
    EXPECT_EQ(shownDescription, "Kept");
    // When the name and category are unchanged, no box appears, not even the replace question.
    EXPECT_TRUE(treePrompts.boxes.empty());
    EXPECT_EQ(Load(yoursPath).value(KeySEde).toString(), "Changed");
    ASSERT_TRUE(undo.wait(velarix::test::WaitLimitMilliseconds));
    EXPECT_EQ(CurrentMarker(), 22);
    // The new description also becomes the row's tool tip.
    EXPECT_EQ(Find(*userTree, "Yours")->toolTip(0), "Changed");
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files), QStringList("Own__Yours.f1s"));
}

TEST_F(UserSettingManagement, EditingTheNameMovesTheFile)
{
    // With a new name and an empty category, Own__Yours.f1s becomes Theirs.f1s and keeps its 22,
    // and the now empty Own row disappears.
    Enter({"Theirs", "", "Kept"});
    RunMenuEntry("Yours", "Edit Name, Category, or Comment");
    EXPECT_EQ(QDir(userFolder).entryList(QDir::Files), QStringList("Theirs.f1s"));
    EXPECT_EQ(Load(userFolder + "/Theirs.f1s").value(KeyCFsb).toInt(), 22);
    EXPECT_EQ(Listing(*userTree), QStringList("Theirs"));
    // The moved setting is loaded after the call returns, so the test waits on the marker.
    ASSERT_TRUE(WaitUntil([&] { return CurrentMarker() == 22; })) << CurrentMarker();
}

} // namespace
