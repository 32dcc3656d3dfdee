#pragma once

#include <QToolButton>

// The tool button of the hand and zoom tools, with a signal for a double click.
class CustomButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CustomButton(QWidget* parent);

signals:
    void doubleClicked();

protected:
    // Emits doubleClicked, then handles the second click as a press.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
