/*
 * Shared base for the settings-tree tests. TreePrompts records what a tree asks and answers from
 * its public fields. SettingsTreeTest recreates clean factory and user ColorFilm folders, writes
 * settings with the program's own writer and builds the two trees. Tests write their files before
 * MakeTrees, because the trees list their folders as they are built. Helpers turn a tree into
 * indented text, find items by text and open a tree's context menu to trigger one of its entries.
 */
#pragma once

#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterMap.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/ProductIdentity.h"
#include "filter/SettingWriter.h"
#include "library/SettingsTreeWidget.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/Waiting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using velarix::test::WaitUntil;

// Prompts that also answer the folder chooser and run program dialogs through a handler.
class TreePrompts : public RecordingPrompts
{
public:
    // Records each starting folder, so tests can check where the chooser opened, and returns
    // folderAnswer whatever was asked.
    QString ChooseFolder(QWidget*, const QString&, const QString& folder) override
    {
        chooserFolders.append(folder);
        return folderAnswer;
    }
    // With no handler set, every program dialog counts as rejected.
    int RunDialog(QDialog& dialog) override { return dialogHandler ? dialogHandler(dialog) : QDialog::Rejected; }
    // Records the address; openAnswer says whether opening succeeds.
    bool OpenWebAddress(const QUrl& address) override
    {
        openedAddresses.append(address);
        return openAnswer;
    }

    QString folderAnswer;
    QStringList chooserFolders;
    std::function<int(QDialog&)> dialogHandler;
    QList<QUrl> openedAddresses;
    bool openAnswer = true;
};

// Both trees of a Color Film run over setting files that the program's writer wrote into the
// test home's factory and user settings folders.
class SettingsTreeTest : public FilterRunTest
{
protected:
    // Both product folders are removed whole, then only the ColorFilm subfolders are recreated, so
    // files of other filters or earlier tests are gone.
    SettingsTreeTest()
    {
        QDir(ProductFolder(GetCommonDataFolder())).removeRecursively();
        QDir(ProductFolder(GetUserDataFolder())).removeRecursively();
        factoryFolder = ProductFolder(GetCommonDataFolder()) + "/ColorFilm";
        userFolder = ProductFolder(GetUserDataFolder()) + "/ColorFilm";
        QDir().mkpath(factoryFolder);
        QDir().mkpath(userFolder);
    }

    ~SettingsTreeTest() override
    {
        userTree.reset();
        factoryTree.reset();
    }

    // Writes a setting whose master saturation is the marker; its path.
    static QString WriteSetting(const QString& folder, const QString& fileName, const QString& name,
                                const QString& category, const QString& description = QString(), int marker = 0,
                                const QString& className = "ColorFilm")
    {
        // Each text is a single en_US entry, and className picks the filter the file belongs to.
        ParameterMap map;
        map.insert(KeySEls, QVariantMap {{"en_US", name}});
        map.insert(KeySElc, QVariantMap {{"en_US", category}});
        map.insert(KeySEld, QVariantMap {{"en_US", description}});
        map.insert(KeyCFsb, marker);
        const QString path = folder + "/" + fileName;
        // EXPECT rather than ASSERT, so the path is still returned when writing fails and the test
        // goes on.
        EXPECT_TRUE(WriteSettingFile(path, map, className));
        return path;
    }

    void MakeTrees()
    {
        // Tree 0 lists the factory folder and tree 1 the user folder. Each reads its folder now,
        // so files written later need PopulateList.
        factoryTree = std::make_unique<SettingsTreeWidget>(0);
        userTree = std::make_unique<SettingsTreeWidget>(1);
    }

    // The tree's items as indented lines ("Category", "  Setting").
    static QStringList Listing(const QTreeWidget& tree)
    {
        QStringList lines;
        for (int top = 0; top < tree.topLevelItemCount(); ++top) {
            const QTreeWidgetItem* item = tree.topLevelItem(top);
            lines.append(item->text(0));
            for (int child = 0; child < item->childCount(); ++child)
                lines.append("  " + item->child(child)->text(0));
        }
        return lines;
    }

    static QTreeWidgetItem* Find(const QTreeWidget& tree, const QString& name)
    {
        // Exact and recursive; the first match, or null when none is found.
        const QList<QTreeWidgetItem*> found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Runs a context-menu entry on the named user setting.
    void RunMenuEntry(const QString& name, const QString& entry)
    {
        // The context event opens the menu in a nested event loop, so the entry is triggered from
        // a zero-delay timer that fires inside that loop. The menu is then closed to end the loop.
        QTimer::singleShot(0, [entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failing ASSERT here leaves only the lambda.
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    action->trigger();
            menu->close();
        });
        // Shown and expanded so the setting has a valid rectangle.
        userTree->show();
        userTree->expandAll();
        const QRect rect = userTree->visualItemRect(Find(*userTree, name));
        ASSERT_TRUE(rect.isValid()) << name.toStdString();
        // A mouse-reason context event at the item's centre, with the matching global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                                userTree->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(userTree->viewport(), &event);
    }

    // The marker written by WriteSetting, read from the filter the trees apply settings to.
    int CurrentMarker() const { return CurrentGeneralFilter->GetParameterMap().value(KeyCFsb).toInt(); }

    QString Current(int key) const { return CurrentGeneralFilter->GetParameterMap().value(key).toString(); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TreePrompts treePrompts;
    QString factoryFolder;
    QString userFolder;
    std::unique_ptr<SettingsTreeWidget> factoryTree;
    std::unique_ptr<SettingsTreeWidget> userTree;
};
