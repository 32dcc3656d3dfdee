/*
 * Shows one filter's setting files as a one-column tree: uncategorised settings first at the top
 * level, then one item per category holding its settings, each setting item keeping its file path
 * in Qt::UserRole. A user tree and a factory tree register themselves in UserSettingsTree and
 * FactorySettingsTree. Through these, each tree can reset the other's current item and pass
 * next/previous navigation to it. Selecting a setting loads its file into the run's parameters,
 * unless a delayed request from SelectSettingLater asked only to mark it. AddSettingItem,
 * InsertTopLevelItemSorted and RemoveSettingItem keep PopulateList's layout without rereading the
 * folder.
 */
#include "library/SettingsTreeWidget.h"

#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterMap.h"
#include "filter/GeneralFilter.h"
#include "filter/SafeFileWriter.h"
#include "filter/SettingReader.h"
#include "library/MailSender.h"
#include "system/Folders.h"

#include <QDir>
#include <QHeaderView>
#include <QMap>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

// Set by the constructor and cleared by the destructor; the last tree built of each kind is the
// registered one.
SettingsTreeWidget* UserSettingsTree = nullptr;
SettingsTreeWidget* FactorySettingsTree = nullptr;

namespace {

// SelectASetting runs from the event loop after this delay, not inside SelectSettingLater.
constexpr int SelectDelayMilliseconds = 10;
constexpr int ToolTipLineLength = 40;

// The setting's description, or its name where it has none, shown as it stands: where Qt would
// take the text for markup, it is given as the rich text that shows it literally.
QString SettingToolTip(const QString& name, const QString& description)
{
    // Only descriptions are wrapped. When Qt::mightBeRichText guesses markup (for example "<b>
    // marks bold"), convertFromPlainText escapes the text so the angle brackets show.
    const QString text = description.isEmpty() ? name : WrapToolTipText(description);
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

QTreeWidgetItem* MakeSettingItem(const QString& name, const QString& path, const QString& description)
{
    auto* item = new QTreeWidgetItem(QStringList(name));
    item->setData(0, Qt::UserRole, path);
    item->setToolTip(0, SettingToolTip(name, description));
    return item;
}

// A category is recognised only by having children. This is why an emptied category is deleted and
// why a new category gets its child before it is placed.
bool IsCategoryItem(const QTreeWidgetItem* item)
{
    return item->childCount() > 0;
}

// Orders items by display text in UTF-16 code units, case-sensitive.
bool TextLess(const QTreeWidgetItem* left, const QTreeWidgetItem* right)
{
    return left->text(0) < right->text(0);
}

// The root that the tree lists below; empty when there is none.
QString SettingsRoot(GeneralFilter& run, int isUser)
{
    return isUser ? run.GetUserSettingsFolder() : run.GetSharedSettingsFolder();
}

} // namespace

QString WrapToolTipText(const QString& text)
{
    // Texts under 40 characters come back unchanged. Longer ones are rebuilt word by word with a
    // space after each word. A newline follows the first word that takes the line past 40
    // characters, so lines can run longer and words are never split.
    if (text.size() < ToolTipLineLength)
        return text;
    QString result;
    qsizetype lineStart = 0;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        result += word;
        // After a word with an embedded newline, counting restarts at the end of that word, not at
        // the newline.
        if (word.contains(QLatin1Char('\n')))
            lineStart = result.size();
        result += QLatin1Char(' ');
        if (result.size() - lineStart > ToolTipLineLength) {
            result += QLatin1Char('\n');
            lineStart = result.size();
        }
    }
    return result;
}

SettingsTreeWidget::SettingsTreeWidget(int isUser)
    : SettingsTreeWidget(RequireCurrentGeneralFilter(), isUser)
{
}

SettingsTreeWidget::SettingsTreeWidget(GeneralFilter& run, int isUser)
    : run(run)
    , isUser(isUser)
    , fileWriter(std::make_unique<SafeFileWriter>())
    , mailSender(new MailSender(this))
{
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    filterClassName = run.GetFilter()->GetClassName();
    const QString root = SettingsRoot(run, isUser);
    if (!root.isEmpty())
        settingsFolder = root + QLatin1Char('/') + filterClassName;
    // The user folder goes to MakeFolderToWriteIn before the first fill; only the user tree
    // accepts drops.
    if (isUser) {
        if (!settingsFolder.isEmpty())
            MakeFolderToWriteIn(settingsFolder);
        setHeaderLabel(tr("User Settings"));
        UserSettingsTree = this;
        setAcceptDrops(true);
    } else {
        setHeaderLabel(tr("Factory Settings"));
        FactorySettingsTree = this;
    }
    PopulateList();
    // Connected after filling, so building the tree never triggers NewItemSelected.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &SettingsTreeWidget::NewItemSelected);
}

// A global is cleared only if it still points here, so a newer tree's registration stays.
SettingsTreeWidget::~SettingsTreeWidget()
{
    if (UserSettingsTree == this)
        UserSettingsTree = nullptr;
    if (FactorySettingsTree == this)
        FactorySettingsTree = nullptr;
}

// Takes ownership; the previous writer is destroyed.
void SettingsTreeWidget::UseFileWriter(std::unique_ptr<SafeFileWriter> writer)
{
    fileWriter = std::move(writer);
}

// Leaves an empty tree and returns false when there is no root or the folder is missing. Hidden
// files are listed here. Files whose header ReadSettingFileHeader rejects for this filter are
// skipped.
bool SettingsTreeWidget::PopulateList()
{
    clear();
    if (settingsFolder.isEmpty() || !QDir(settingsFolder).exists())
        return false;
    const QDir folder(settingsFolder, QStringLiteral("*.f1s"), QDir::Name, QDir::Files | QDir::Hidden);
    QMap<QString, QTreeWidgetItem*> categories;
    QList<QTreeWidgetItem*> topLevel;
    for (const QString& fileName : folder.entryList()) {
        const QString path = settingsFolder + QLatin1Char('/') + fileName;
        QString name, category, description;
        if (!ReadSettingFileHeader(path, filterClassName, &name, &category, &description))
            continue;
        QTreeWidgetItem* item = MakeSettingItem(name, path, description);
        if (category.isEmpty()) {
            topLevel.append(item);
            continue;
        }
        // QMap keeps categories in key order, so category items come after all uncategorised
        // settings, sorted by name.
        QTreeWidgetItem*& categoryItem = categories[category];
        if (!categoryItem)
            categoryItem = new QTreeWidgetItem(QStringList(category));
        categoryItem->addChild(item);
    }
    // A stable sort keeps settings with equal display names in file-name order.
    std::stable_sort(topLevel.begin(), topLevel.end(), TextLess);
    addTopLevelItems(topLevel);
    for (QTreeWidgetItem* categoryItem : categories) {
        addTopLevelItem(categoryItem);
        categoryItem->sortChildren(0, Qt::AscendingOrder);
        categoryItem->setExpanded(false);
    }
    return true;
}

void SettingsTreeWidget::NewItemSelected()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Selecting a category loads nothing and leaves the other tree alone.
    if (selected.isEmpty() || IsCategoryItem(selected.first()))
        return;
    if (!suppressApply) {
        ParameterMap setting;
        if (LoadSettingFile(selected.first()->data(0, Qt::UserRole).toString(), &setting)) {
            // KeySEus is true only when isUser is exactly 1. AddUndoStep is emitted even when the
            // file fails to load.
            setting.insert(KeySEus, isUser == 1);
            run.SetParameters(setting);
        }
        emit AddUndoStep();
    }
    // The suppression covers a single selection change.
    suppressApply = false;
    // If this clears the other tree's selection, its NewItemSelected finds nothing selected and
    // returns, so the two trees do not loop.
    if (SettingsTreeWidget* other = OtherTree())
        other->setCurrentItem(nullptr);
}

// Returns the factory tree for the registered user tree and the user tree for any other tree;
// either may be null.
SettingsTreeWidget* SettingsTreeWidget::OtherTree() const
{
    return this == UserSettingsTree ? FactorySettingsTree : UserSettingsTree;
}

bool SettingsTreeWidget::HasSelectedSetting() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return !selected.isEmpty() && !IsCategoryItem(selected.first());
}

void SettingsTreeWidget::movetoNextSetting()
{
    // With no setting selected here, the move goes to the other tree only if that tree has a
    // setting selected, so nothing happens when neither tree does. The other != this check stops a
    // tree from calling itself.
    if (!HasSelectedSetting()) {
        SettingsTreeWidget* other = OtherTree();
        if (other && other != this && other->HasSelectedSetting())
            other->movetoNextSetting();
        return;
    }
    if (QTreeWidgetItem* current = currentItem())
        if (QTreeWidgetItem* next = NextSetting(current))
            setCurrentItem(next);
}

void SettingsTreeWidget::movetoPreviousSetting()
{
    if (!HasSelectedSetting()) {
        SettingsTreeWidget* other = OtherTree();
        if (other && other != this && other->HasSelectedSetting())
            other->movetoPreviousSetting();
        return;
    }
    if (QTreeWidgetItem* current = currentItem())
        if (QTreeWidgetItem* previous = PreviousSetting(current))
            setCurrentItem(previous);
}

// Walks in display order, stepping over category items. For example, the last child of category
// "A" goes to the first child of the next category; the last setting overall gives null.
QTreeWidgetItem* SettingsTreeWidget::NextSetting(QTreeWidgetItem* item) const
{
    if (QTreeWidgetItem* parent = item->parent()) {
        const int index = parent->indexOfChild(item);
        if (index + 1 < parent->childCount())
            return parent->child(index + 1);
        QTreeWidgetItem* nextTop = topLevelItem(indexOfTopLevelItem(parent) + 1);
        return nextTop && IsCategoryItem(nextTop) ? nextTop->child(0) : nullptr;
    }
    QTreeWidgetItem* nextTop = topLevelItem(indexOfTopLevelItem(item) + 1);
    if (!nextTop)
        return nullptr;
    return IsCategoryItem(nextTop) ? nextTop->child(0) : nextTop;
}

// The first child of a category goes back to the preceding category's last child, or to the last
// top-level setting. The first top-level item gives null.
QTreeWidgetItem* SettingsTreeWidget::PreviousSetting(QTreeWidgetItem* item) const
{
    QTreeWidgetItem* topItem = item;
    if (QTreeWidgetItem* parent = item->parent()) {
        const int index = parent->indexOfChild(item);
        if (index > 0)
            return parent->child(index - 1);
        topItem = parent;
    }
    const int topIndex = indexOfTopLevelItem(topItem);
    if (topIndex <= 0)
        return nullptr;
    QTreeWidgetItem* previousTop = topLevelItem(topIndex - 1);
    return IsCategoryItem(previousTop) ? previousTop->child(previousTop->childCount() - 1) : previousTop;
}

// A second call before the timer fires overwrites the pending request, and both timers then act on
// the latest one.
void SettingsTreeWidget::SelectSettingLater(const QString& category, const QString& name, bool load, bool deselect)
{
    pendingCategory = category;
    pendingName = name;
    pendingApply = load;
    pendingDeselect = deselect;
    QTimer::singleShot(SelectDelayMilliseconds, this, &SettingsTreeWidget::SelectASetting);
}

// A top-level item whose text equals the pending category has its children searched; with an empty
// category, only top-level settings are compared with the name.
void SettingsTreeWidget::SelectASetting()
{
    if (pendingName.isEmpty() && pendingCategory.isEmpty())
        return;
    QTreeWidgetItem* match = nullptr;
    for (int top = 0; top < topLevelItemCount() && !match; ++top) {
        QTreeWidgetItem* item = topLevelItem(top);
        if (item->text(0) == pendingCategory) {
            for (int child = 0; child < item->childCount() && !match; ++child)
                if (item->child(child)->text(0) == pendingName)
                    match = item->child(child);
        } else if (pendingCategory.isEmpty() && item->text(0) == pendingName) {
            match = item;
        }
    }
    // An unmatched request is cleared, so a later timer does nothing. A matched one stays pending
    // and is selected again by any timer still queued.
    if (!match) {
        pendingCategory.clear();
        pendingName.clear();
        return;
    }
    // When loading is not requested, NewItemSelected skips applying the file. Only the name and
    // category are written into the run's map, so its other values stay unchanged.
    suppressApply = !pendingApply;
    setCurrentItem(match);
    if (suppressApply) {
        run.GetParameterMap().insert(KeySEna, pendingName);
        run.GetParameterMap().insert(KeySEca, pendingCategory);
    }
    // An already-selected item changed no selection: the flag must not swallow the next click.
    suppressApply = false;
    scrollToItem(match, QAbstractItemView::PositionAtCenter);
    if (pendingDeselect)
        setCurrentItem(nullptr);
}

// Names and categories must match exactly; an empty category matches top-level settings only.
bool SettingsTreeWidget::HasSetting(const QString& category, const QString& name) const
{
    for (int top = 0; top < topLevelItemCount(); ++top) {
        const QTreeWidgetItem* item = topLevelItem(top);
        if (!IsCategoryItem(item)) {
            if (category.isEmpty() && item->text(0) == name)
                return true;
            continue;
        }
        if (item->text(0) != category)
            continue;
        for (int child = 0; child < item->childCount(); ++child)
            if (item->child(child)->text(0) == name)
                return true;
    }
    return false;
}

QTreeWidgetItem* SettingsTreeWidget::AddSettingItem(const QString& name, const QString& category, const QString& path,
                                                    const QString& description)
{
    QTreeWidgetItem* item = MakeSettingItem(name, path, description);
    if (category.isEmpty()) {
        InsertTopLevelItemSorted(item);
        return item;
    }
    // Only category items are taken as the parent, so a top-level setting named like the category
    // is not used.
    QTreeWidgetItem* parent = nullptr;
    for (int top = 0; top < topLevelItemCount() && !parent; ++top)
        if (topLevelItem(top)->text(0) == category && IsCategoryItem(topLevelItem(top)))
            parent = topLevelItem(top);
    const bool newCategory = !parent;
    if (newCategory)
        parent = new QTreeWidgetItem(QStringList(category));
    // The child is added before placing a new category, so InsertTopLevelItemSorted already sees
    // it as a category and ranks it among the categories.
    parent->insertChild(0, item);
    if (newCategory)
        InsertTopLevelItemSorted(parent);
    parent->setExpanded(true);
    parent->sortChildren(0, Qt::AscendingOrder);
    return item;
}

// A setting stops at the first category or the first greater name; a category passes all settings
// and stops at the first greater category. For example, with "a", "c", [B], [D], a setting "b"
// goes to index 1 and a category "C" goes before [D]. An item with an equal name goes after the
// existing one.
void SettingsTreeWidget::InsertTopLevelItemSorted(QTreeWidgetItem* item)
{
    const bool isCategory = IsCategoryItem(item);
    int index = 0;
    for (; index < topLevelItemCount(); ++index) {
        const QTreeWidgetItem* existing = topLevelItem(index);
        const bool existingIsCategory = IsCategoryItem(existing);
        if (isCategory ? existingIsCategory && existing->text(0) > item->text(0)
                       : existingIsCategory || existing->text(0) > item->text(0))
            break;
    }
    insertTopLevelItem(index, item);
}

// Only the first match is removed. Once a category with the given name is found, the search ends
// there whether or not the name was in it.
void SettingsTreeWidget::RemoveSettingItem(const QString& category, const QString& name)
{
    for (int top = 0; top < topLevelItemCount(); ++top) {
        QTreeWidgetItem* item = topLevelItem(top);
        if (category.isEmpty()) {
            if (!IsCategoryItem(item) && item->text(0) == name) {
                TakeOutItem(item);
                return;
            }
            continue;
        }
        if (!IsCategoryItem(item) || item->text(0) != category)
            continue;
        for (int child = 0; child < item->childCount(); ++child) {
            if (item->child(child)->text(0) == name) {
                TakeOutItem(item->child(child));
                return;
            }
        }
        return;
    }
}

void SettingsTreeWidget::TakeOutItem(QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    // Deleting the item takes it out of the tree. A parent left childless is deleted too, so it
    // cannot stay behind and be taken for a setting.
    delete item;
    if (parent && parent->childCount() == 0)
        delete parent;
}
