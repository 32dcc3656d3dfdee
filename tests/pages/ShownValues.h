#pragma once

#include "controls/ChannelMixerControl.h"
#include "controls/CheckboxControl.h"
#include "controls/ColorControl.h"
#include "controls/DoubleSliderControl.h"
#include "controls/IntSliderControl.h"
#include "controls/ListBoxControl.h"
#include "controls/RandomSeedControl.h"
#include "controls/ToneCurveControl.h"
#include "curves/CurveSetData.h"
#include "curves/ToneCurveKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

// The number field of the mixer channel whose tooltip begins with the colour's name.
inline QSpinBox* MixerField(ParameterControl* mixer, const QString& colour)
{
    for (auto* field : mixer->findChildren<QSpinBox*>())
        if (field->toolTip().startsWith(QStringLiteral("Percent of the %1 channel").arg(colour)))
            return field;
    return nullptr;
}

inline int CurveChannel(int key)
{
    const int keys[] = {KeyCErg, KeyCEre, KeyCEgr, KeyCEbl};
    return int(std::find(std::begin(keys), std::end(keys), key) - std::begin(keys));
}

// The value a control shows for one of its keys, in the type its parameter takes: a slider's
// number field, a check box's state, a list's entry value, a colour's text, the mixer's
// "red green blue equalize" text, a curve channel's text, the seed field's number.
inline QVariant ShownValue(ParameterControl* control, int key)
{
    if (control->inherits("IntSliderControl"))
        return control->findChild<QSpinBox*>()->value();
    if (control->inherits("DoubleSliderControl"))
        return control->findChild<QDoubleSpinBox*>()->value();
    if (control->inherits("CheckboxControl"))
        return control->findChild<QCheckBox*>()->isChecked();
    if (control->inherits("ListBoxControl"))
        return control->findChild<QComboBox*>()->currentData();
    if (auto* colour = qobject_cast<ColorControl*>(control))
        return colour->GetColor().ToText();
    if (control->inherits("ChannelMixerControl"))
        return QStringLiteral("%1 %2 %3 %4")
            .arg(MixerField(control, "red")->value())
            .arg(MixerField(control, "green")->value())
            .arg(MixerField(control, "blue")->value())
            .arg(control->findChild<QCheckBox*>()->isChecked() ? 1 : 0);
    if (auto* curves = qobject_cast<ToneCurveControl*>(control)) {
        CurveSetData data;
        curves->Curves().GetData(data);
        return data.ChannelToText(CurveChannel(key));
    }
    if (control->inherits("RandomSeedControl"))
        return control->findChild<QLineEdit*>()->text().toInt();
    return {};
}
