#pragma once

#include <QProxyStyle>

// The application's style, except that no modifier key makes a spin box step ten times (Qt 6 gives
// Ctrl that meaning); the number fields keep Shift for it.
class SingleStepStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // One instance for the application, owned by the application object.
    static SingleStepStyle* Instance();

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

private:
    SingleStepStyle();
};
