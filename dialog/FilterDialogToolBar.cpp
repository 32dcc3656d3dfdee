/*
 * Creates the dialog's actions, its keyboard shortcuts and the toolbar above the preview,
 * including the zoom and split-mode boxes and the help menu. Each toolbar widget sits in a
 * ToolBarItemAction, so that when the toolbar is too narrow its overflow menu shows an entry that
 * stands in for the widget. CreateActions must run before CreateToolBar, which adds the zoom, help
 * and preferences actions to the toolbar and the help menu. The help menu's entries open pages or
 * run library services through the command slots.
 */
#include "dialog/CustomButton.h"
#include "dialog/FilterDialog.h"
#include "dialog/ToolBarItemAction.h"
#include "dialog/ZoomLineEdit.h"
#include "filter/ProductIdentity.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleValidator>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace {

QIcon ToolIcon(const QString& normal, const QString& active)
{
    QIcon icon;
    // The active image is what the icon shows while the pointer hovers the button.
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(active, QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

} // namespace

void FilterDialog::CreateActions()
{
    actualPixelsAction = new QAction(tr("1:1"), this);
    actualPixelsAction->setShortcut(QKeySequence(tr("CTRL+ALT+0")));
    actualPixelsAction->setToolTip(tr("Zoom to the actual pixels."));
    fitAction = new QAction(tr("Fit"), this);
    fitAction->setShortcut(QKeySequence(tr("CTRL+0")));
    fitAction->setToolTip(tr("Shrink the image to fit in the preview window."));
    zoomInAction = new QAction(tr("Zoom In"), this);
    zoomInAction->setToolTip(tr("Zoom into the image by one zoom step."));
    zoomInAction->setIcon(ToolIcon(QStringLiteral(":/icons/magnifying_glass_zoom_in_24_normal.png"),
                                   QStringLiteral(":/icons/magnifying_glass_zoom_in_24_active.png")));
    zoomOutAction = new QAction(tr("Zoom Out"), this);
    zoomOutAction->setToolTip(tr("Zoom out by one zoom step."));
    zoomOutAction->setIcon(ToolIcon(QStringLiteral(":/icons/magnifying_glass_zoom_out_24_normal.png"),
                                    QStringLiteral(":/icons/magnifying_glass_zoom_out_24_active.png")));
    helpAction = new QAction(tr("Filter Help..."), this);
    helpAction->setShortcut(QKeySequence::HelpContents);
    // F1 and Ctrl+K also act while the help menu is closed.
    helpAction->setShortcutContext(Qt::WindowShortcut);
    // Added to the dialog, the action's shortcut works anywhere in its window and not only through
    // the menu.
    addAction(helpAction);
    connect(helpAction, &QAction::triggered, this, &FilterDialog::Help);
    preferencesAction = new QAction(tr("Preferences..."), this);
    preferencesAction->setShortcut(QKeySequence(tr("Ctrl+K")));
    // Without the library's preferences service both the shortcut and the menu entry stay
    // disabled.
    preferencesAction->setEnabled(Offers(SettingsLibrary::Service::Preferences));
    addAction(preferencesAction);
    connect(preferencesAction, &QAction::triggered, this, &FilterDialog::ShowPreferences);

    struct CommandKey
    {
        QKeySequence keys;
        Qt::ShortcutContext context;
        void (FilterDialog::*command)();
    };
    // Undo and redo act only while the focus lies inside the dialog's own widgets. The other keys
    // act window-wide. The key texts pass through tr with a hint, so a translation can bind other
    // keys.
    const CommandKey commandKeys[] = {
        {QKeySequence(tr("Ctrl+Z", "Undo")), Qt::WidgetWithChildrenShortcut, &FilterDialog::Undo},
        {QKeySequence(tr("Ctrl+Y", "Redo")), Qt::WidgetWithChildrenShortcut, &FilterDialog::Redo},
        {QKeySequence(tr("F5", "Load Neutral Settings")), Qt::WindowShortcut, &FilterDialog::LoadNeutralSettings},
        {QKeySequence(tr("Ctrl+L", "Load Last Settings")), Qt::WindowShortcut, &FilterDialog::LoadLastSettings},
        {QKeySequence(tr("Ctrl+S", "Save Current Setting")), Qt::WindowShortcut, &FilterDialog::Save},
    };
    for (const CommandKey& commandKey : commandKeys) {
        auto* shortcut = new QShortcut(commandKey.keys, this);
        shortcut->setContext(commandKey.context);
        // Each shortcut calls its member command on this dialog through the pointer in the table.
        connect(shortcut, &QShortcut::activated, this, commandKey.command);
    }
}

QToolBar* FilterDialog::CreateToolBar()
{
    auto* toolBar = new QToolBar(tr("ToolBar"));
    // Narrower than its items, the toolbar lists the rest in its overflow menu, behind a button of
    // its own that is named like every other tool.
    toolBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The lookup uses the name Qt gives the toolbar's extension button. If no such child exists,
    // the button keeps its defaults.
    if (auto* overflow = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        overflow->setAccessibleName(tr("More tools"));
        overflow->setToolTip(tr("More tools"));
    }

    handButton = new CustomButton(nullptr);
    handButton->setIcon(
        ToolIcon(QStringLiteral(":/icons/hand_24_normal.png"), QStringLiteral(":/icons/hand_24_active.png")));
    handButton->setCheckable(true);
    // The move tool starts checked and the zoom tool unchecked, matching the view's starting tool.
    handButton->setChecked(true);
    handButton->setToolTip(tr("Switches to the Move tool; moves the image within the preview window."));
    handButton->setFocusPolicy(Qt::NoFocus);
    connect(handButton, &CustomButton::clicked, this, &FilterDialog::setHandDrag);
    AddToolButtonItem(toolBar, handButton, tr("Move Tool"));

    zoomButton = new CustomButton(nullptr);
    zoomButton->setIcon(ToolIcon(QStringLiteral(":/icons/magnifying_glass_24_normal.png"),
                                 QStringLiteral(":/icons/magnifying_glass_24_active.png")));
    zoomButton->setCheckable(true);
    zoomButton->setChecked(false);
    zoomButton->setToolTip(tr("Switches to the Zoom tool; zooms in or out of the preview window."));
    zoomButton->setFocusPolicy(Qt::NoFocus);
    connect(zoomButton, &CustomButton::clicked, this, &FilterDialog::setZoomTool);
    AddToolButtonItem(toolBar, zoomButton, tr("Zoom Tool"));

    toolBar->addSeparator();
    toolBar->addAction(actualPixelsAction);
    toolBar->addAction(fitAction);
    AddBoxItem(toolBar, CreateZoomBox(), tr("Zoom"), {});
    toolBar->addSeparator();
    AddBoxItem(toolBar, CreateSplitModeBox(), tr("Split Mode"),
               {tr("No Split"), tr("Split Horizontally"), tr("Split Vertically")});

    auto* originalButton = new QToolButton(this);
    originalButton->setText(tr("Original"));
    originalButton->setToolTip(tr("Press to show original image"));
    connect(originalButton, &QToolButton::pressed, this, &FilterDialog::originalPressed);
    connect(originalButton, &QToolButton::released, this, &FilterDialog::originalReleased);
    // A menu entry cannot be held down: in the overflow menu it turns the original on and off.
    originalItem = new ToolBarItemAction(originalButton, originalButton->text(), this);
    originalItem->setCheckable(true);
    // A triggered checkable action carries its new checked state, so the entry turns the original
    // on when checked and off when cleared.
    connect(originalItem, &QAction::triggered, this, &FilterDialog::ShowOriginal);
    toolBar->addAction(originalItem);
    toolBar->addSeparator();

    auto* helpButton = new QToolButton(nullptr);
    helpButton->setObjectName(QStringLiteral("toolbarHelpButton"));
    helpButton->setIcon(
        ToolIcon(QStringLiteral(":/icons/help_24_normal.png"), QStringLiteral(":/icons/help_24_active.png")));
    helpButton->setToolTip(tr("Configuration and help options."));
    helpButton->setFocusPolicy(Qt::NoFocus);
    helpButton->setPopupMode(QToolButton::InstantPopup);
    helpButton->setMenu(CreateHelpMenu());
    helpButton->setStyleSheet(QStringLiteral("QToolButton#toolbarHelpButton {padding-left:9px;padding-right:9px;"
                                             "padding-top:3px;padding-bottom:3px;}"));
    // The help item carries the help button's own menu, so in the overflow menu it opens as a
    // submenu.
    auto* helpItem = new ToolBarItemAction(helpButton, helpButton->menu()->title(), this);
    helpItem->setIcon(helpButton->icon());
    helpItem->setMenu(helpButton->menu());
    toolBar->addAction(helpItem);

    toolBar->setIconSize(QSize(24, 24));
    return toolBar;
}

void FilterDialog::AddToolButtonItem(QToolBar* toolBar, QAbstractButton* button, const QString& text)
{
    auto* item = new ToolBarItemAction(button, text, this);
    item->setIcon(button->icon());
    item->setCheckable(button->isCheckable());
    // The item starts in the button's state. The toggled connection then keeps it in step for
    // later changes.
    item->setChecked(button->isChecked());
    connect(button, &QAbstractButton::toggled, item, &QAction::setChecked);
    // Triggering the item clicks the button, so the button's clicked handler (the tool switch, for
    // example) runs as for a real click.
    connect(item, &QAction::triggered, button, &QAbstractButton::click);
    toolBar->addAction(item);
}

void FilterDialog::AddBoxItem(QToolBar* toolBar, QComboBox* box, const QString& text, const QStringList& entryTexts)
{
    auto* item = new ToolBarItemAction(box, text, this);
    // The item's menu lists the box's entries, one action per index.
    auto* entries = new QMenu(text, this);
    for (int i = 0; i < box->count(); ++i) {
        // Chosen here as if chosen in the box.
        entries->addAction(box->itemIcon(i), entryTexts.value(i, box->itemText(i)), box, [box, i] {
            box->setCurrentIndex(i);
            // setCurrentIndex alone does not emit activated, so it is emitted here for the
            // handlers that listen only to a user's choice, such as the zoom field's.
            emit box->activated(i);
        });
    }
    item->setMenu(entries);
    toolBar->addAction(item);
}

QComboBox* FilterDialog::CreateZoomBox()
{
    zoomBox = new QComboBox;
    zoomField = new ZoomLineEdit(nullptr);
    // A choice from the list goes to the zoom field as if its text had been typed.
    connect(zoomBox, &QComboBox::activated, zoomField, &ZoomLineEdit::textModified);
    zoomField->setAlignment(Qt::AlignRight);
    zoomBox->setLineEdit(zoomField);
    // The box keeps room for at least seven characters, enough for "3200%".
    zoomBox->setMinimumContentsLength(7);
    zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    zoomBox->addItems({QStringLiteral("12.5%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%"), QStringLiteral("200%"), QStringLiteral("400%"), QStringLiteral("800%"),
                       QStringLiteral("1600%"), QStringLiteral("3200%")});
    zoomBox->setEditable(true);
    // Typed values set the zoom without adding new entries to the list.
    zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // Typed zoom values are held to 12.5 through 3200 with at most two decimals, in standard
    // notation.
    auto* validator = new QDoubleValidator(12.5, 3200, 2, zoomBox);
    validator->setNotation(QDoubleValidator::StandardNotation);
    zoomBox->setValidator(validator);
    zoomBox->setToolTip(tr("Type to set a new zoom level or choose one from the menu."));
    return zoomBox;
}

QComboBox* FilterDialog::CreateSplitModeBox()
{
    splitModeBox = new QComboBox;
    // The order of the entries gives the modes HandleSplitModeChange passes on: 0 none, 1
    // horizontal, 2 vertical.
    for (const char* picture : {":/icons/split_none_48_normal.png", ":/icons/split_horizontal_48_normal.png",
                                ":/icons/split_vertical_48_normal.png"})
        splitModeBox->addItem(QIcon(QString::fromLatin1(picture)), QString());
    splitModeBox->setToolTip(tr("Selects split mode for the preview"));
    splitModeBox->setFocusPolicy(Qt::NoFocus);
    // The index signal also fires when the index is set from code, which is why RestoreState
    // blocks it.
    connect(splitModeBox, &QComboBox::currentIndexChanged, this, &FilterDialog::HandleSplitModeChange);
    return splitModeBox;
}

QMenu* FilterDialog::CreateHelpMenu()
{
    auto* menu = new QMenu(tr("Help"), this);
    // The help and preferences entries reuse the shared actions, so the menu shows their shortcuts
    // and their enabled state.
    menu->addAction(helpAction);
    menu->addAction(tr("Video Tutorials..."), this, &FilterDialog::OnHelpMenuVideoTutorials);
    menu->addSeparator();
    menu->addAction(tr("Quillmark Home Page..."), this, &FilterDialog::OnHelpMenuQuillmarkHomePage);
    menu->addAction(tr("%1 Home Page...").arg(ProductName()), this, &FilterDialog::OnHelpMenuProductHomePage);
    menu->addAction(tr("Quillmark Forums..."), this, &FilterDialog::OnHelpMenuOnlineForum);
    menu->addAction(tr("Support..."), this, &FilterDialog::OnHelpMenuSupportWebPage);
    menu->addAction(tr("Newsloft Messages..."), this, &FilterDialog::OnHelpMenuOpenNewsloftMessages)
        ->setEnabled(Offers(SettingsLibrary::Service::Notifier));
    menu->addSeparator();
    menu->addAction(preferencesAction);
    menu->addAction(tr("About %1...").arg(ProductName()), this, &FilterDialog::OnHelpMenuAbout)
        ->setEnabled(Offers(SettingsLibrary::Service::About));
    return menu;
}
