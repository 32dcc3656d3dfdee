/*
 * A proxy style, one per application, that takes the ten-fold step modifier away from spin boxes.
 */
#include "controls/SingleStepStyle.h"

#include <QApplication>
#include <QPointer>

SingleStepStyle::SingleStepStyle()
{
    // Parented to the application object, which deletes it; the QPointer then reads null, and a
    // later Instance() builds a new one.
    setParent(qApp);
}

SingleStepStyle* SingleStepStyle::Instance()
{
    static QPointer<SingleStepStyle> instance;
    if (!instance)
        instance = new SingleStepStyle;
    return instance;
}

int SingleStepStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    // NoModifier here means no key triggers ten-fold stepping.
    if (hint == SH_SpinBox_StepModifier)
        return Qt::NoModifier;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
