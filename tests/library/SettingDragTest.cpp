/*
 * Drives drag and drop of settings onto the settings trees by sending enter, move and drop events
 * directly to a tree's viewport. The drag text joins origin, category, name and file path with
 * '*'. The fixture writes one factory setting with English and German texts and three user
 * settings, two in categories and one at the top level, then shows both trees. Drop returns
 * whether the tree accepted the drag and always sends the drop, so tests check both acceptance and
 * what changed on disk and in the listing. On an item a setting takes that item's category; on
 * empty space a user setting goes to the top level while a factory copy keeps its category.
 */
#include "filter/SettingReader.h"
#include "tests/library/SettingsTreeFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

class SettingDrag : public SettingsTreeTest
{
protected:
    SettingDrag()
    {
        // Each text has two languages, so tests can see which languages a copy keeps.
        ParameterMap map;
        map.insert(KeySEls, QVariantMap {{"en_US", "Warm Skin"}, {"de_DE", "Warme Haut"}});
        map.insert(KeySElc, QVariantMap {{"en_US", "Portrait"}, {"de_DE", "Bildnis"}});
        map.insert(KeySEld, QVariantMap {{"en_US", "Soft"}, {"de_DE", "Weich"}});
        // KeyCFsb is the marker that CurrentMarker reads: 11 here, 22 to 24 for the user settings.
        map.insert(KeyCFsb, 11);
        // A file name puts the category before a double underscore; a top-level setting has no
        // prefix.
        warmSkin = factoryFolder + "/Portrait__Warm Skin.f1s";
        EXPECT_TRUE(WriteSettingFile(warmSkin, map, "ColorFilm"));
        yours = WriteSetting(userFolder, "Own__Yours.f1s", "Yours", "Own", "", 22);
        WriteSetting(userFolder, "Other__Theirs.f1s", "Theirs", "Other", "", 23);
        WriteSetting(userFolder, "Top.f1s", "Top", "", "", 24);
        MakeTrees();
        // Given a size and shown, so item rectangles and drop positions are real.
        for (QTreeWidget* tree :
             {static_cast<QTreeWidget*>(factoryTree.get()), static_cast<QTreeWidget*>(userTree.get())}) {
            tree->resize(300, 400);
            tree->show();
        }
        // Expanded so settings inside categories have rectangles that On can use.
        userTree->expandAll();
    }

    // The centre of the named item's rectangle, which needs the item shown with its category
    // expanded.
    QPoint On(const QString& name) const { return userTree->visualItemRect(Find(*userTree, name)).center(); }
    // Five pixels above the viewport's bottom, below the few items listed, so no item is hit.
    QPoint EmptySpace() const { return QPoint(10, userTree->viewport()->height() - 5); }

    static std::unique_ptr<QMimeData> DragData(const QString& text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData("quillmark/setting", text.toUtf8());
        return data;
    }

    // Whether the user tree accepts the drag at the position; then drops it there.
    bool Drop(SettingsTreeWidget& tree, const QString& text, const QPoint& position)
    {
        // One data object serves all three events and lives until the drop has returned.
        const std::unique_ptr<QMimeData> data = DragData(text);
        QDragEnterEvent enter(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Cleared so that only the tree's handler can accept the move.
        move.setAccepted(false);
        QApplication::sendEvent(tree.viewport(), &move);
        QDropEvent drop(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &drop);
        // The drop is sent whatever the answer, so a refused drag must also leave files and
        // listing as they were.
        return enter.isAccepted() && move.isAccepted();
    }

    QStringList UserFiles() const { return QDir(userFolder).entryList(QDir::Files); }

    QString warmSkin;
    QString yours;
};

TEST_F(SettingDrag, FactorySettingOnEmptySpaceKeepsItsCategoryAndLanguages)
{
    // Dropped on empty space, the factory copy keeps the Portrait category and its file name.
    ASSERT_TRUE(Drop(*userTree, "Factory*Portrait*Warm Skin*" + warmSkin, EmptySpace()));
    const QString copy = userFolder + "/Portrait__Warm Skin.f1s";
    ParameterMap map;
    ASSERT_TRUE(LoadSettingFile(copy, &map));
    // This copy keeps every language of the name and category.
    EXPECT_EQ(map.value(KeySEls).toMap().value("de_DE").toString(), "Warme Haut");
    EXPECT_EQ(map.value(KeySElc).toMap().value("de_DE").toString(), "Bildnis");
    // The copy is applied later, so the test waits for its marker 11; KeySEus marks it as a user
    // setting.
    ASSERT_TRUE(WaitUntil([&] { return CurrentMarker() == 11; })) << CurrentMarker();
    EXPECT_TRUE(CurrentGeneralFilter->GetParameterMap().value(KeySEus).toBool());
    EXPECT_EQ(userTree->currentItem()->text(0), "Warm Skin");
    EXPECT_EQ(userTree->currentItem()->parent()->text(0), "Portrait");
    // It is a copy, not a move: the factory file stays.
    EXPECT_TRUE(QFile::exists(warmSkin));
}

TEST_F(SettingDrag, FactorySettingOnAnotherCategoryKeepsOnlyTheCurrentLanguage)
{
    // The factory item is selected first, so the test can show the drop clears that selection.
    factoryTree->setCurrentItem(Find(*factoryTree, "Warm Skin"));
    // Dropped on the setting Theirs, the copy takes that setting's category, Other, and is saved
    // as Other__Warm Skin.
    ASSERT_TRUE(Drop(*userTree, "Factory*Portrait*Warm Skin*" + warmSkin, On("Theirs")));
    ParameterMap map;
    ASSERT_TRUE(LoadSettingFile(userFolder + "/Other__Warm Skin.f1s", &map));
    // Each text keeps only its en_US entry, and the category text is replaced by the target's.
    EXPECT_EQ(map.value(KeySEls).toMap(), (QVariantMap {{"en_US", "Warm Skin"}}));
    EXPECT_EQ(map.value(KeySElc).toMap(), (QVariantMap {{"en_US", "Other"}}));
    EXPECT_EQ(map.value(KeySEld).toMap(), (QVariantMap {{"en_US", "Soft"}}));
    ASSERT_TRUE(WaitUntil([&] { return userTree->currentItem() && userTree->currentItem()->text(0) == "Warm Skin"; }));
    EXPECT_TRUE(factoryTree->selectedItems().isEmpty());
}

TEST_F(SettingDrag, UserSettingMovesToAnotherCategoryOrTheTopLevel)
{
    // Dropped on the Other category item, the user file is moved there, and the Own category
    // disappears once it is empty.
    ASSERT_TRUE(Drop(*userTree, "User*Own*Yours*" + yours, On("Other")));
    EXPECT_EQ(UserFiles(), QStringList({"Other__Theirs.f1s", "Other__Yours.f1s", "Top.f1s"}));
    EXPECT_EQ(Listing(*userTree), QStringList({"Top", "Other", "  Theirs", "  Yours"}));
    // The moved setting is applied, so its marker 22 becomes current.
    ASSERT_TRUE(WaitUntil([&] { return CurrentMarker() == 22; })) << CurrentMarker();

    // The drag text now carries the new path. On empty space the setting goes to the top level,
    // which is listed before categories.
    ASSERT_TRUE(Drop(*userTree, "User*Other*Yours*" + userFolder + "/Other__Yours.f1s", EmptySpace()));
    EXPECT_EQ(UserFiles(), QStringList({"Other__Theirs.f1s", "Top.f1s", "Yours.f1s"}));
    EXPECT_EQ(Listing(*userTree), QStringList({"Top", "Yours", "Other", "  Theirs"}));
}

TEST_F(SettingDrag, RefusedDropsChangeNothing)
{
    // A setting file outside both settings folders, for a refused case below.
    const QString outsideFolder = velarix::test::HomeFile("outside");
    QDir().mkpath(outsideFolder);
    const QString foreign = WriteSetting(outsideFolder, "Foreign.f1s", "Foreign", "", "", 99);
    // A user copy of Warm Skin already exists, so the factory drop asks whether to replace it; the
    // prompts answer No.
    WriteSetting(userFolder, "Portrait__Warm Skin.f1s", "Warm Skin", "Portrait", "", 33);
    const QByteArray userCopy = Read(userFolder + "/Portrait__Warm Skin.f1s");
    // Repopulated so the tree shows the file just written.
    userTree->PopulateList();
    userTree->expandAll();
    treePrompts.answer = QMessageBox::No;
    const QStringList filesBefore = UserFiles();
    const QStringList listingBefore = Listing(*userTree);
    // dragAccepted says whether enter and move are accepted. Drops on the setting's own category,
    // a top-level user setting on empty space and a text of three fields are refused at once. The
    // others pass the drag check but change nothing when dropped.
    const struct
    {
        const char* what;
        QString text;
        QPoint position;
        bool dragAccepted;
    } cases[] = {
        {"own category", "User*Own*Yours*" + yours, On("Own"), false},
        {"no category onto empty space", "User* *Top*" + userFolder + "/Top.f1s", EmptySpace(), false},
        {"star in the name", "User*Own*Yo*urs*" + yours, On("Other"), true},
        {"three fields", "User*Own*" + yours, On("Other"), false},
        {"replace declined", "Factory*Portrait*Warm Skin*" + warmSkin, EmptySpace(), true},
        {"outside the settings folders", "Factory* *Foreign*" + foreign, EmptySpace(), true},
        {"user origin of a factory file", "User*Portrait*Warm Skin*" + warmSkin, On("Other"), true},
        {"relative path", "Factory* *Top*Top.f1s", EmptySpace(), true},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Drop(*userTree, entry.text, entry.position), entry.dragAccepted) << entry.what;
        EXPECT_EQ(UserFiles(), filesBefore) << entry.what;
        EXPECT_EQ(Listing(*userTree), listingBefore) << entry.what;
    }
    // The declined replacement left the user's file byte for byte.
    EXPECT_EQ(Read(userFolder + "/Portrait__Warm Skin.f1s"), userCopy);
    EXPECT_TRUE(QFile::exists(warmSkin));
    EXPECT_TRUE(QFile::exists(foreign));
    // The factory tree refuses the drag as well.
    EXPECT_FALSE(Drop(*factoryTree, "Factory*Portrait*Warm Skin*" + warmSkin, QPoint(10, 10)));
}

} // namespace
