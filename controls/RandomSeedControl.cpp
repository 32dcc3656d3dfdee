/*
 * A seed field limited to four digits, plus a draw button. The event filter commits the field on
 * focus loss: out-of-range text is corrected, not reported, and a seed is reported only when it
 * differs from the run's stored seed. The button draws a seed, shows it and reports it whatever
 * its value. Each report is followed by AddUndoStep.
 */
#include "controls/RandomSeedControl.h"

#include "filter/GeneralFilter.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int HighestSeed = 9999;

// The seed stored for key in the run's parameters; 0 without a run.
int StoredSeed(GeneralFilter* run, int key)
{
    return run ? run->GetParameterMap().value(key).toInt() : 0;
}

bool IsReturn(QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return false;
    const int pressed = static_cast<QKeyEvent*>(ev)->key();
    return pressed == Qt::Key_Return || pressed == Qt::Key_Enter;
}

} // namespace

RandomSeedControl::RandomSeedControl(int key)
    : RandomSeedControl(CurrentGeneralFilter, key)
{
}

RandomSeedControl::RandomSeedControl(GeneralFilter* run, int key)
    : ParameterControl(key)
    , run(run)
    , button(new QPushButton(tr("Random Seed")))
    , seedField(new QLineEdit)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setToolTip(tr("Controls the random aspect of the filter"));
    // The validator lets the field go empty while editing; an emptied field reads 0 at focus loss
    // and becomes "1".
    seedField->setValidator(new QIntValidator(1, HighestSeed, seedField));
    seedField->setMaxLength(4);
    seedField->installEventFilter(this);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addWidget(seedField);
    layout->addStretch(0);
    setLayout(layout);
    connect(button, SIGNAL(clicked()), this, SLOT(OnButtonPressed()));
}

bool RandomSeedControl::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj != seedField)
        return false;
    if (ev->type() == QEvent::FocusOut)
        OnValueChanged();
    // Return and Enter are swallowed so they reach neither the field nor anything beyond; every
    // other event goes on.
    return IsReturn(ev);
}

void RandomSeedControl::OnValueChanged()
{
    const int seed = seedField->text().toInt();
    // The corrected text is not reported now; it is checked again only at the next focus loss.
    if (seed <= 0) {
        seedField->setText(QStringLiteral("1"));
        return;
    }
    if (seed > HighestSeed) {
        seedField->setText(QString::number(HighestSeed));
        return;
    }
    // A seed equal to the stored one is not reported, so leaving an unchanged field adds no undo
    // step.
    if (seed != StoredSeed(run, key)) {
        emit ValueChanged(key, seed);
        emit AddUndoStep();
    }
}

void RandomSeedControl::OnButtonPressed()
{
    const int seed = generator.NextInRange(DrawLowest, DrawEnd);
    seedField->setText(QString::number(seed));
    emit ValueChanged(key, seed);
    emit AddUndoStep();
}

void RandomSeedControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key == key)
        seedField->setText(QString::number(val.toInt()));
}
