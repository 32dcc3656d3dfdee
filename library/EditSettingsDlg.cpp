/*
 * Builds a fixed-size dialog that edits a setting's name, its category and its description, and
 * reads them back. The category is none, one picked from the given list, or a new one typed in.
 * The constructor picks the starting category button from the given category, and the buttons'
 * toggles keep only the matching category field enabled. accept refuses to close while the name is
 * empty. Name, Category and Description read the fields as they are when called.
 */
#include "library/EditSettingsDlg.h"

#include "filter/ProductIdentity.h"
#include "gui/UserPrompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Upper limit, in pixels, on the description box's height.
constexpr int DescriptionMaximumHeight = 70;

} // namespace

EditSettingsDlg::EditSettingsDlg(QWidget* parent, const QString& name, const QString& category,
                                 const QStringList& categories, const QString& description)
    : QDialog(parent)
    , nameField(new QLineEdit(name))
    , noneButton(new QRadioButton(tr("None")))
    , existingButton(new QRadioButton(tr("Existing")))
    , newButton(new QRadioButton(tr("New")))
    , categoryList(new QComboBox)
    , newCategoryField(new QLineEdit)
    , descriptionField(new QPlainTextEdit(description))
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Settings Properties"));
    nameField->setObjectName(QStringLiteral("name"));
    categoryList->setObjectName(QStringLiteral("categories"));
    newCategoryField->setObjectName(QStringLiteral("newCategory"));
    descriptionField->setObjectName(QStringLiteral("description"));
    descriptionField->setMaximumHeight(DescriptionMaximumHeight);
    categoryList->addItems(categories);

    auto* categoryBox = new QGroupBox(tr("Category"));
    auto* categoryGrid = new QGridLayout(categoryBox);
    categoryGrid->addWidget(noneButton, 0, 0);
    categoryGrid->addWidget(existingButton, 1, 0);
    categoryGrid->addWidget(categoryList, 1, 1, 1, 3);
    categoryGrid->addWidget(newButton, 2, 0);
    categoryGrid->addWidget(newCategoryField, 2, 1, 1, 3);

    auto* okButton = new QPushButton(tr("OK"));
    auto* cancelButton = new QPushButton(tr("Cancel"));
    connect(okButton, &QPushButton::clicked, this, &EditSettingsDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &EditSettingsDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(new QLabel(tr("Setting Name:    ")), 0, 0);
    grid->addWidget(nameField, 0, 2, 1, 3);
    grid->addWidget(categoryBox, 1, 0, 1, 5);
    grid->addWidget(new QLabel(tr("Description:     ")), 5, 0);
    grid->addWidget(descriptionField, 5, 2, 1, 3);
    grid->addWidget(okButton, 7, 3);
    grid->addWidget(cancelButton, 7, 4);

    // Every toggle, on or off, works out both fields' enabled state again from the checked
    // buttons. Switching from Existing to New emits two toggles, and both give the same result:
    // the list disabled and the text field enabled.
    for (QRadioButton* button : {noneButton, existingButton, newButton})
        connect(button, &QRadioButton::toggled, this, [this] {
            categoryList->setEnabled(existingButton->isChecked());
            newCategoryField->setEnabled(newButton->isChecked());
        });

    // With no categories, Existing can't be chosen, so a given category that is not empty always
    // lands on New below.
    if (categories.isEmpty()) {
        categoryList->setEnabled(false);
        existingButton->setEnabled(false);
    }
    // The buttons are checked after the toggles are connected, so the fields' enabled state
    // follows the first choice. For example, a category "Portraits" missing from the list checks
    // New and puts "Portraits" in its text field.
    if (category.isEmpty()) {
        noneButton->setChecked(true);
        categoryList->setCurrentIndex(0);
    } else if (categories.contains(category)) {
        existingButton->setChecked(true);
        categoryList->setCurrentIndex(categories.indexOf(category));
    } else {
        newButton->setChecked(true);
        newCategoryField->setText(category);
    }
    // Focus and selection on the name let typing replace it at once.
    nameField->setFocus();
    nameField->selectAll();
}

EditSettingsDlg::~EditSettingsDlg() = default;

QString EditSettingsDlg::Name() const
{
    return nameField->text();
}

// Existing gives the list's current text and New the typed text as it is, untrimmed and possibly
// empty. With neither checked the result is empty.
QString EditSettingsDlg::Category() const
{
    if (existingButton->isChecked())
        return categoryList->currentText();
    if (newButton->isChecked())
        return newCategoryField->text();
    return QString();
}

QString EditSettingsDlg::Description() const
{
    return descriptionField->toPlainText().trimmed();
}

// OK is connected to this override. On an empty name it shows an error over the dialog and returns
// without closing, so the user can correct the name. A name of spaces only is not empty and
// passes.
void EditSettingsDlg::accept()
{
    if (nameField->text().isEmpty()) {
        UserPrompts::Current().Critical(this, ProductName(), tr("The Name cannot be empty"));
        return;
    }
    QDialog::accept();
}
