#pragma once

#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "tests/controls/ControlTestDialog.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

// A Color Film run on a small test host and the test dialog, shown active and wide enough that
// every value of a -100..100 slider has its own pixel.
class ControlsTest : public ::testing::Test
{
protected:
    ControlsTest()
        : host(4, 4, 1, 3)
        , run(CreateGeneralFilter(&host, 1), DeleteGeneralFilter)
    {
        dialog.resize(700, 100);
    }

    // Adds the control, shows the dialog active and empties the log.
    template <typename Control>
    Control* Add(Control* control)
    {
        dialog.AddControl(control);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QCoreApplication::processEvents(); // shows a control added to the visible dialog
        dialog.TakeLog();
        return control;
    }

    // The point of a widget in the dialog's window.
    QPoint InWindow(QWidget* widget, QPoint point) { return widget->mapTo(&dialog, point); }

    // Presses and releases the left button on the slider where value lies.
    void ClickSlider(QSlider* slider, int value)
    {
        QStyleOptionSlider options;
        options.initFrom(slider);
        options.orientation = slider->orientation();
        options.minimum = slider->minimum();
        options.maximum = slider->maximum();
        options.sliderPosition = slider->sliderPosition();
        options.sliderValue = slider->value();
        const QRect groove =
            slider->style()->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderGroove, slider);
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderHandle, slider);
        const int lowest = groove.left() + handle.width() / 2;
        const int span = groove.right() - handle.width() / 2 - lowest;
        const int x = lowest + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span);
        const QPoint at = InWindow(slider, QPoint(x, slider->height() / 2));
        QTest::mousePress(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // The centre of a spin box's up or down arrow in the dialog's window.
    QPoint ArrowButton(QAbstractSpinBox* spinBox, QStyle::SubControl arrow)
    {
        QStyleOptionSpinBox options;
        options.initFrom(spinBox);
        options.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        options.buttonSymbols = spinBox->buttonSymbols();
        options.frame = spinBox->hasFrame();
        const QRect rect = spinBox->style()->subControlRect(QStyle::CC_SpinBox, &options, arrow, spinBox);
        return InWindow(spinBox, rect.center());
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(dialog.windowHandle(), key, modifiers);
    }

    void Type(const char* text)
    {
        for (; *text; ++text)
            QTest::keyClick(dialog.windowHandle(), *text);
    }

    // Moves the keyboard focus to the OK button, so the focused field is left.
    void LeaveField() { dialog.findChild<QWidget*>(QStringLiteral("ok"))->setFocus(Qt::TabFocusReason); }

    TestHostAdapter host;
    std::shared_ptr<IGeneralFilter> run;
    ControlTestDialog dialog;
};
