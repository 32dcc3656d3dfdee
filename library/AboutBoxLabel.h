#pragma once

#include <QLabel>

// A label of the about box that reports a completed left click (press and release on it).
class AboutBoxLabel : public QLabel
{
    Q_OBJECT

public:
    AboutBoxLabel();
    explicit AboutBoxLabel(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
};
