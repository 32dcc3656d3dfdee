/*
 * Builds the test dialog: a column of controls above a default OK button, plus undo and redo
 * shortcuts that only count their activations. Each added control is wired by signature in both
 * directions. Its changes come back through OnUIParameterChanged into the parameters and the log,
 * its undo requests add "undo", and Push feeds values to every control at once.
 */
#include "tests/controls/ControlTestDialog.h"

#include "controls/ParameterControl.h"
#include "filter/GeneralFilter.h"

#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

ControlTestDialog::ControlTestDialog()
    : controls(new QVBoxLayout)
{
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(ok);
    // Counting lets tests see whether Ctrl+Z got past the focused control to the dialog.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            [this] { ++undoShortcuts; });
    for (const QKeySequence& redo :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        connect(new QShortcut(redo, this), &QShortcut::activated, this, [this] { ++redoShortcuts; });
}

void ControlTestDialog::AddControl(ParameterControl* control)
{
    // These string connections fail at run time, with only a warning, if a control lacks one of
    // these signatures.
    connect(control, SIGNAL(ValueChanged(int, QVariant)), this, SLOT(OnUIParameterChanged(int, QVariant)));
    connect(this, SIGNAL(CurrentParametersChanged(int, QVariant)), control, SLOT(SetValueWithKey(int, QVariant)));
    connect(control, SIGNAL(AddUndoStep()), this, SLOT(AddStepToUndoStack()));
    controls->addWidget(control);
}

void ControlTestDialog::Push(const ParameterMap& map)
{
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        emit CurrentParametersChanged(entry.key(), entry.value());
}

std::vector<std::string> ControlTestDialog::TakeLog()
{
    return std::exchange(log, {});
}

ParameterMap& ControlTestDialog::Parameters()
{
    // A live general filter's map takes the values. Without one, they go into ownParameters.
    return CurrentGeneralFilter ? CurrentGeneralFilter->GetParameterMap() : ownParameters;
}

void ControlTestDialog::OnUIParameterChanged(int key, QVariant value)
{
    Parameters().insert(key, value);
    // Doubles are written with 17 significant digits so the log shows the exact stored value.
    // Other types use toString.
    const QString text =
        value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17) : value.toString();
    log.push_back(KeyText(key) + "=" + value.typeName() + ":" + text.toStdString());
}

void ControlTestDialog::AddStepToUndoStack()
{
    log.push_back("undo");
}

std::string KeyText(int key)
{
    // Takes the key's bytes from high to low, so FourCharCode("TSco") reads back as "TSco".
    return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}
