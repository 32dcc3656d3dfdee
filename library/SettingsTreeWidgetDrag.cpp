/*
 * Lets a setting leaf be dragged out of either tree and dropped into the user tree. A left press
 * records its position, and a move past the start distance packs origin, category, name and path
 * into '*'-joined text under a custom MIME type, then runs a blocking move drag. Only the user
 * tree accepts it, and it refuses a user setting dropped onto its own category. A drop checks that
 * the file lies in the user folder (or, for factory drags, the filter's shared folder) and writes
 * it under the target category. A moved user setting then loses its old file, and the new item is
 * listed and scheduled for selection.
 */
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/ParameterMap.h"
#include "filter/GeneralFilter.h"
#include "filter/LocaleName.h"
#include "filter/SettingReader.h"
#include "library/SettingFileName.h"
#include "library/SettingsTreeWidget.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Drags without this format are ignored on entry, so only setting drags reach the move and drop
// handlers.
const QString SettingMimeType = QStringLiteral("quillmark/setting");
const QString FactoryOrigin = QStringLiteral("Factory");
const QString UserOrigin = QStringLiteral("User");
// A setting with no category is sent with this one-blank category, which DraggedFields turns back
// into an empty one.
const QString NoCategory = QStringLiteral(" ");

// Indexes into the split drag text, and FieldCount is how many fields a valid drag has; a path
// holding '*' splits into more and is refused.
enum Field
{
    Origin,
    Category,
    Name,
    Path,
    FieldCount
};

// The drag text's fields, empty ones kept; a category of one blank means none.
QStringList DraggedFields(const QMimeData* data)
{
    QStringList fields = QString::fromUtf8(data->data(SettingMimeType)).split(QLatin1Char('*'));
    if (fields.size() > Category && fields[Category] == NoCategory)
        fields[Category].clear();
    return fields;
}

bool IsFileInFolder(const QFileInfo& file, const QString& folder)
{
    // The caller passes a canonical path, so both sides are resolved before the folder compare; an
    // empty folder never matches.
    return !folder.isEmpty() && file.isFile() && file.absolutePath() == QFileInfo(folder).canonicalFilePath();
}

// Keeps only the current language's texts, with the category given.
void ReduceToCurrentLanguage(ParameterMap& map, const QString& category)
{
    // Only the current locale's name, category and description entries are kept; the texts of
    // every other language are dropped.
    const QString locale = CurrentLocaleName();
    const QString description = map.value(KeySEld).toMap().value(locale).toString();
    map.insert(KeySEls, QVariantMap {{locale, GetStringParameter(map, KeySEna)}});
    map.insert(KeySElc, QVariantMap {{locale, category}});
    map.insert(KeySEca, category);
    map.insert(KeySEld, QVariantMap {{locale, description}});
}

} // namespace

void SettingsTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The drag starts from the item under this press point, not from the one under the cursor
        // when the drag begins.
        pressPosition = event->position().toPoint();
        leftButtonDown = true;
    }
    SettingsTreeBase::mousePressEvent(event);
}

void SettingsTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftButtonDown = false;
    SettingsTreeBase::mouseReleaseEvent(event);
}

void SettingsTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // For example, with a start distance of 10, a move of 6 across and 5 down gives 11 and starts
    // a drag.
    const bool farEnough =
        (event->position().toPoint() - pressPosition).manhattanLength() > QApplication::startDragDistance();
    QTreeWidgetItem* item = itemAt(pressPosition);
    // Only leaves, which are settings and not categories, can be dragged; dragRunning stops a
    // second drag while exec runs its own event loop.
    if (leftButtonDown && (event->buttons() & Qt::LeftButton) && farEnough && !dragRunning && item &&
        item->childCount() == 0) {
        const QString category = item->parent() ? item->parent()->text(0) : NoCategory;
        const QStringList fields {this == FactorySettingsTree ? FactoryOrigin : UserOrigin, category, item->text(0),
                                  item->data(0, Qt::UserRole).toString()};
        auto* data = new QMimeData;
        data->setData(SettingMimeType, fields.join(QLatin1Char('*')).toUtf8());
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        dragRunning = true;
        // exec blocks until the drop or the cancel, so the flag covers the whole drag.
        drag->exec(Qt::MoveAction, Qt::MoveAction);
        dragRunning = false;
    }
    SettingsTreeBase::mouseMoveEvent(event);
}

void SettingsTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(SettingMimeType))
        event->accept();
    else
        event->ignore();
}

QString SettingsTreeWidget::TargetCategory(const QPoint& position, const QStringList& fields) const
{
    const QTreeWidgetItem* item = itemAt(position);
    // On empty space a factory setting keeps its own category, while a user setting goes to no
    // category.
    if (!item)
        return fields[Origin] == FactoryOrigin ? fields[Category] : QString();
    // Over a category the drop goes into it; over a setting it goes into that setting's parent, or
    // into no category for a top-level setting.
    if (item->childCount() > 0)
        return item->text(0);
    return item->parent() ? item->parent()->text(0) : QString();
}

void SettingsTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // The factory tree is read-only and takes no drops.
    if (!isUser) {
        event->ignore();
        return;
    }
    const QStringList fields = DraggedFields(event->mimeData());
    if (fields.size() < FieldCount ||
        (fields[Origin] == UserOrigin && TargetCategory(event->position().toPoint(), fields) == fields[Category])) {
        event->ignore();
        return;
    }
    event->accept();
}

bool SettingsTreeWidget::IsDropSource(const QString& path, const QString& origin) const
{
    // A missing file resolves to an empty path, which fails the isFile test below.
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    if (IsFileInFolder(file, settingsFolder))
        return true;
    const QString factoryRoot = run.GetSharedSettingsFolder();
    // Factory files count only for a drag not of user origin, and only inside the shared root's
    // folder of this filter class.
    return origin != UserOrigin && !factoryRoot.isEmpty() &&
           IsFileInFolder(file, factoryRoot + QLatin1Char('/') + filterClassName);
}

void SettingsTreeWidget::dropEvent(QDropEvent* event)
{
    if (!isUser) {
        event->ignore();
        return;
    }
    const QStringList fields = DraggedFields(event->mimeData());
    // A drop with a wrong field count is left unaccepted.
    if (fields.size() != FieldCount)
        return;
    const QString targetCategory = TargetCategory(event->position().toPoint(), fields);
    const bool move = fields[Origin] == UserOrigin;
    if ((move && targetCategory == fields[Category]) || !IsDropSource(fields[Path], fields[Origin]))
        return;
    event->accept();
    ParameterMap map;
    if (!LoadSettingFile(fields[Path], &map))
        return;
    const QString& name = fields[Name];
    // The new file is named from the name stored in the setting, while the listed item keeps the
    // dragged name.
    const QString newPath = MakeSettingFileName(run, targetCategory, GetStringParameter(map, KeySEna));
    if (!ConfirmReplaceFile(newPath, name))
        return;
    // The texts are cut to the current language only when the category changes.
    if (GetStringParameter(map, KeySEca) != targetCategory)
        ReduceToCurrentLanguage(map, targetCategory);
    // A moved setting leaves its source only once it has been written in its new place.
    if (!WriteSetting(newPath, map)) {
        ReportWriteFailure(newPath);
        return;
    }
    // Any item already at the target name is removed first, since its file may just have been
    // replaced; this keeps the item from being listed twice.
    RemoveSettingItem(targetCategory, name);
    // When the written file is the source itself, deleting the source would lose the setting, so
    // the move then deletes nothing.
    const bool samePlace = QFileInfo(newPath).canonicalFilePath() == QFileInfo(fields[Path]).canonicalFilePath();
    if (move && !samePlace) {
        // When the source can't be deleted, its item stays listed beside the new copy.
        if (DeleteSettingFile(fields[Path]))
            RemoveSettingItem(fields[Category], name);
    }
    AddSettingItem(name, targetCategory, newPath, map.value(KeySEld).toMap().value(CurrentLocaleName()).toString());
    // The selection is cleared so that the scheduled selection applies the dropped setting to the
    // run.
    setCurrentItem(nullptr);
    SelectSettingLater(targetCategory, name, true, false);
}
