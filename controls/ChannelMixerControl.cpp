/*
 * Three linked slider and spin-box pairs set the red, green and blue percentages from -100 to 100.
 * A slider change stores its channel and, when the equalize box is checked, rebalances the other
 * two toward a sum of 100. The sliders are then redrawn under a guard, and the value is emitted as
 * text holding the three channels and the box. SetValueWithKey reads that text back.
 */
#include "controls/ChannelMixerControl.h"

#include "controls/CustomSlider.h"
#include "controls/IntSpinBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Tolerance = 0.0001;
constexpr int Lowest = -100;
constexpr int Highest = 100;

bool IsZero(double value)
{
    return std::fabs(value) <= Tolerance;
}

// A percentage cut toward zero and limited to the slider's range; not-a-number gives 0.
int SliderPosition(double percent)
{
    // For example, 57.9 gives 57, -3.7 gives -3 and -130 gives -100.
    return std::isnan(percent) ? 0 : static_cast<int>(std::clamp(std::trunc(percent), double(Lowest), double(Highest)));
}

} // namespace

ChannelMixerControl::ChannelMixerControl(int key)
    : ParameterControl(key)
    , equalizeBox(new QCheckBox(tr("Equalize Channels")))
{
    equalizeBox->setToolTip(tr("Adjust channel contributions to add up to 100%"));
    connect(equalizeBox, SIGNAL(stateChanged(int)), this, SLOT(OnEqualizeCheckboxChanged(int)));
    auto* layout = new QVBoxLayout;
    redSlider = AddChannel(layout, tr("Red %"), tr("Percent of the red channel to mix into the result"),
                           SLOT(OnRedValueChanged(int)));
    greenSlider = AddChannel(layout, tr("Green %"), tr("Percent of the green channel to mix into the result"),
                             SLOT(OnGreenValueChanged(int)));
    blueSlider = AddChannel(layout, tr("Blue %"), tr("Percent of the blue channel to mix into the result"),
                            SLOT(OnBlueValueChanged(int)));
    connect(equalizeBox, SIGNAL(clicked(bool)), this, SLOT(SendUndoStep()));
    layout->addWidget(equalizeBox);
    setLayout(layout);
}

CustomSlider* ChannelMixerControl::AddChannel(QVBoxLayout* layout, const QString& label, const QString& toolTip,
                                              const char* slot)
{
    auto* caption = new QLabel(label);
    auto* spinBox = new IntSpinBox;
    auto* slider = new CustomSlider(Qt::Horizontal);
    slider->setFocusPolicy(Qt::NoFocus);
    for (QWidget* widget :
         {static_cast<QWidget*>(caption), static_cast<QWidget*>(spinBox), static_cast<QWidget*>(slider)})
        widget->setToolTip(toolTip);
    spinBox->setRange(Lowest, Highest);
    slider->setRange(Lowest, Highest);

    // The spin box and the slider feed each other, and the control listens only to the slider.
    connect(slider, SIGNAL(valueChanged(int)), this, slot);
    connect(spinBox, SIGNAL(valueChanged(int)), slider, SLOT(setValue(int)));
    connect(slider, SIGNAL(valueChanged(int)), spinBox, SLOT(setValue(int)));
    connect(slider, SIGNAL(AddUndoStep()), this, SLOT(SendUndoStep()));

    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addStretch();
    row->addWidget(spinBox);
    layout->addLayout(row);
    layout->addWidget(slider);
    return slider;
}

// Sets p and q so that x + p + q is 100, keeping their ratio when both are non-zero. For example,
// x = 60, p = 30, q = 20 gives rest 40, so p = 24 and q = 16.
void ChannelMixerControl::Rebalance(double x, double& p, double& q)
{
    const double rest = 100 - x;
    double newP;
    double newQ;
    if (IsZero(p) && IsZero(q)) {
        newP = rest * 0.5;
        newQ = rest - newP;
    } else if (IsZero(p)) {
        newP = 0;
        newQ = rest;
        if (x + q < 100) {
            newP = (rest - q) * 0.5;
            newQ = q + newP;
        }
    } else if (IsZero(q)) {
        newP = rest;
        newQ = 0;
        if (x + p < 100) {
            const double half = (rest - p) * 0.5;
            newP = p + half;
            newQ = half;
        }
    } else if (IsZero(p + q)) {
        newP = q > p ? rest + p : p;
        newQ = q > p ? q : rest + q;
    } else {
        newP = rest / (q / p + 1);
        newQ = rest / (p / q + 1);
    }

    // An out-of-range q moves its overflow onto p, keeping the sum: newQ = 120 gives excess -20,
    // so q becomes 100 and p grows by 20. The clamps then bound both.
    double excess = 0;
    if (newQ < Lowest)
        excess = 100 + newQ;
    else if (newQ > Highest)
        excess = 100 - newQ;
    else if (newP < Lowest)
        excess = -100 - newP;
    else if (newP > Highest)
        excess = newP - 100;
    p = std::clamp(newP - excess, double(Lowest), double(Highest));
    q = std::clamp(newQ + excess, double(Lowest), double(Highest));
}

void ChannelMixerControl::OnRedValueChanged(int val)
{
    red = val;
    if (!guard)
        ChannelChanged(red, green, blue);
}

void ChannelMixerControl::OnGreenValueChanged(int val)
{
    green = val;
    if (!guard)
        ChannelChanged(green, blue, red);
}

void ChannelMixerControl::OnBlueValueChanged(int val)
{
    blue = val;
    if (!guard)
        ChannelChanged(blue, green, red);
}

void ChannelMixerControl::ChannelChanged(double& x, double& p, double& q)
{
    if (equalizeBox->isChecked() && red + green + blue != 100)
        Rebalance(x, p, q);
    ShowPercentages();
    EmitValue();
}

void ChannelMixerControl::ShowPercentages()
{
    // While guard is set, the slots still store each slider's whole-number position but skip
    // ChannelChanged, so redrawing the sliders cannot start another rebalance.
    guard = true;
    redSlider->setValue(SliderPosition(red));
    greenSlider->setValue(SliderPosition(green));
    blueSlider->setValue(SliderPosition(blue));
    guard = false;
}

void ChannelMixerControl::SendUndoStep()
{
    emit AddUndoStep();
}

void ChannelMixerControl::OnEqualizeCheckboxChanged(int state)
{
    if (state != 0) {
        // The shortfall is spread evenly first: 50, 20 and 0 give a share of 10, and the channels
        // become 60, 30 and 10.
        const double share = (100 - red - blue - green) / 3;
        red += share;
        green += share;
        blue += share;
        if (!guard && equalizeBox->isChecked() && red + green + blue != 100)
            Rebalance(red, green, blue);
        ShowPercentages();
    }
    EmitValue();
}

void ChannelMixerControl::EmitValue()
{
    // Each channel is written with six significant digits, then the box as 1 or 0, e.g. "60 30 10
    // 1".
    const QString text = QStringLiteral("%1 %2 %3 %4")
                             .arg(red, 0, 'g', 6)
                             .arg(green, 0, 'g', 6)
                             .arg(blue, 0, 'g', 6)
                             .arg(equalizeBox->isChecked() ? 1 : 0);
    emit ValueChanged(key, text);
}

void ChannelMixerControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    // The text is split on single spaces with empty parts kept, so any text without exactly four
    // fields is ignored.
    const QStringList parts = val.toString().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return;
    {
        // Blocking stateChanged keeps a loaded value from spreading shares or emitting.
        const QSignalBlocker blocker(equalizeBox);
        equalizeBox->setChecked(parts[3] == QLatin1String("1"));
    }
    red = parts[0].toDouble();
    green = parts[1].toDouble();
    blue = parts[2].toDouble();
    // There is no EmitValue here, so loading a value does not echo it back.
    ShowPercentages();
}
