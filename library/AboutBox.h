#pragma once

#include <QDialog>

class AboutBoxLabel;

// The box without a title bar that shows the product logo, the product and Qt versions, the
// credits, the maker's logo and its legal notice. A left click anywhere accepts it.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    // An empty product version shows as "?.?.?".
    AboutBox(QWidget* parent, const QString& productVersion, const QString& legalNotice);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A label whose click accepts the box.
    AboutBoxLabel* AddLabel(AboutBoxLabel* label);

    AboutBoxLabel* logo;
    AboutBoxLabel* makerLogo;
    bool pressed = false;
};
