#pragma once

#include <QDialog>
#include <QHash>
#include <QPixmap>

class AboutBoxLabel;
class QUrl;

// The box without a title bar that shows the product logo, the product and Qt versions, the
// credits, the maker's logo and its legal notice. A left click anywhere accepts it. On a screen too
// small for it, its pictures (both logos and those of the credits) are scaled down when it is shown,
// as little as needed for the box to fit.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    // An empty product version shows as "?.?.?".
    AboutBox(QWidget* parent, const QString& productVersion, const QString& legalNotice);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A label whose click accepts the box.
    AboutBoxLabel* AddLabel(AboutBoxLabel* label);
    // The size that the available area of the box's screen leaves for the box without its frame.
    QSize Space() const;
    // Whether the box, laid out at the present scale of its pictures, fits the space.
    bool Fits(const QSize& space);
    // Shows the pictures at the largest scale, to 1/256 of their own size, at which the box fits the
    // space (the smallest tried when none does).
    void FitPictures(const QSize& space);
    // Shows the pictures at the scale of their own size.
    void ShowPicturesAt(double scale);
    // The picture that the credits name, at the present scale.
    QPixmap CreditsPicture(const QUrl& name);

    AboutBoxLabel* logo;
    AboutBoxLabel* makerLogo;
    AboutBoxLabel* credits;
    bool pressed = false;
    double pictureScale = 1;
    // The credits' pictures at the present scale, once the credits have asked for them.
    QHash<QString, QPixmap> creditsPictures;
};
