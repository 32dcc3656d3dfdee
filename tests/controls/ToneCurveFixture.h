#pragma once

#include "controls/ColorPickButton.h"
#include "controls/CurveCanvas.h"
#include "controls/DoubleSpinBox.h"
#include "controls/IntSliderControl.h"
#include "controls/ToneCurveControl.h"
#include "curves/ToneCurveKeys.h"
#include "tests/controls/ControlsFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <string>

// The curve texts of the identity curves as the dialog logs them.
inline const std::string IdentityLog[4] = {
    "CErg=QString:RGBCurve: 2 0 0 0 0 0 0 1 1",
    "CEre=QString:RedCurve: 2 0 0 0 0 0 0 1 1",
    "CEgr=QString:GreenCurve: 2 0 0 0 0 0 0 1 1",
    "CEbl=QString:BlueCurve: 2 0 0 0 0 0 0 1 1",
};

// A tone-curve control in the test dialog of a Color Film run, with its parts at hand.
class ToneCurveTest : public ControlsTest
{
protected:
    // Replaces the run by a Black and White one; controls built afterwards are monochrome.
    void UseBlackAndWhiteRun()
    {
        run = std::shared_ptr<IGeneralFilter>(CreateGeneralFilter(&host, 0, CreateFilter), DeleteGeneralFilter);
    }

    ToneCurveControl* AddToneCurve()
    {
        control = Add(new ToneCurveControl);
        canvas = control->findChild<CurveCanvas*>();
        inputField = control->findChild<DoubleSpinBox*>(QStringLiteral("inputField"));
        outputField = control->findChild<DoubleSpinBox*>(QStringLiteral("outputField"));
        deleteButton = control->findChild<QPushButton*>(QStringLiteral("deleteButton"));
        channelChoice = control->findChild<QComboBox*>(QStringLiteral("channelChoice"));
        return control;
    }

    IntSliderControl* Slider(const QString& label) const
    {
        for (IntSliderControl* slider : control->findChildren<IntSliderControl*>())
            if (slider->findChild<QLabel*>()->text() == label)
                return slider;
        return nullptr;
    }

    // The eyedropper of a level, found by its tool tip.
    ColorPickButton* Eyedropper(int level) const
    {
        const char* words[] = {"pure black", "neutral gray", "pure white"};
        for (ColorPickButton* button : control->findChildren<ColorPickButton*>())
            if (button->toolTip().contains(QLatin1String(words[level + 1])))
                return button;
        return nullptr;
    }

    // A left press or release sent straight to the canvas.
    void SendToCanvas(QEvent::Type type, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    void Push(int key, const QString& text)
    {
        ParameterMap map;
        map.insert(key, text);
        dialog.Push(map);
    }

    ToneCurveControl* control = nullptr;
    CurveCanvas* canvas = nullptr;
    DoubleSpinBox* inputField = nullptr;
    DoubleSpinBox* outputField = nullptr;
    QPushButton* deleteButton = nullptr;
    QComboBox* channelChoice = nullptr;
};
