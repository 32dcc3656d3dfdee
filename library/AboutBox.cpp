#include "library/AboutBox.h"

#include "library/AboutBoxLabel.h"
#include "library/TextUpToZeroByte.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString ProductLogo = QStringLiteral(":/product_logo.png");
const QString MakerLogo = QStringLiteral(":/quillmark_logo.png");

// The halvings of the search for the pictures' scale: it is found to 1/256.
constexpr int ScaleSearchSteps = 8;

// The credits: "AppData:AboutBox/Credits.txt" when it opens, else the built-in ones.
QString Credits()
{
    QFile file(QStringLiteral("AppData:AboutBox/Credits.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        file.setFileName(QStringLiteral(":/credits.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
    }
    return TextUpToZeroByte(file.readAll());
}

// The picture of the file at the scale of its own size (its aspect kept to the pixel), smoothly
// resampled for the device pixel ratio; at scale 1 the picture as it is.
QPixmap ScaledPicture(const QString& path, double scale, qreal ratio)
{
    const QPixmap picture(path);
    if (scale >= 1 || picture.isNull())
        return picture;
    const QSize shown = (QSizeF(picture.size()) * scale).toSize().expandedTo(QSize(1, 1));
    QPixmap scaled = picture.scaled(shown * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// The file of a picture that the credits name: Qt asks for ":/name" as "qrc:/name".
QString PicturePath(const QUrl& name)
{
    return name.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + name.path() : name.path();
}

} // namespace

AboutBox::AboutBox(QWidget* parent, const QString& productVersion, const QString& legalNotice)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setStyleSheet(QStringLiteral("QLabel { padding: 0 0 0 0; }"));
    setObjectName(QStringLiteral("AboutBox"));

    logo = AddLabel(new AboutBoxLabel);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    logo->setPixmap(QPixmap(ProductLogo));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(logo, 0, Qt::AlignHCenter);

    const QString version = productVersion.isEmpty() ? QStringLiteral("?.?.?") : productVersion;
    column->addWidget(AddLabel(new AboutBoxLabel(tr("Product Version: <b>") + version + tr(" x64") + tr(" Release") +
                                                 QStringLiteral("</b>"))));
    column->addWidget(AddLabel(new AboutBoxLabel(tr("Qt Version: <b>%1</b>").arg(QString::fromLatin1(qVersion())))));
    credits = AddLabel(new AboutBoxLabel(Credits()));
    credits->setAlignment(Qt::AlignHCenter);
    column->addWidget(credits);

    makerLogo = AddLabel(new AboutBoxLabel);
    makerLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    makerLogo->setPixmap(QPixmap(MakerLogo));
    AboutBoxLabel* notice = AddLabel(new AboutBoxLabel(legalNotice));
    notice->setWordWrap(true);
    notice->setMargin(20);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(2);
    foot->addWidget(makerLogo);
    foot->addWidget(notice, 0, Qt::AlignBottom);

    column->setSizeConstraint(QLayout::SetFixedSize);
    setSizeGripEnabled(false);
    column->addLayout(foot);
    setLayout(column);
}

AboutBoxLabel* AboutBox::AddLabel(AboutBoxLabel* label)
{
    connect(label, &AboutBoxLabel::clicked, this, &QDialog::accept);
    return label;
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed) {
        pressed = false;
        accept();
    }
}

void AboutBox::showEvent(QShowEvent* event)
{
    // Qt places the box over its parent, on the parent's screen, first.
    QDialog::showEvent(event);
    if (event->spontaneous() || Fits(Space()))
        return;
    FitPictures(Space());
    // Over its parent again at its new size, unless its opener placed it.
    if (!testAttribute(Qt::WA_Moved)) {
        adjustPosition(parentWidget());
        setAttribute(Qt::WA_Moved, false);
    }
}

QSize AboutBox::Space() const
{
    return screen()->availableGeometry().size() - (frameGeometry().size() - size());
}

bool AboutBox::Fits(const QSize& space)
{
    // The layout fixes the box at its size hint.
    layout()->activate();
    return width() <= space.width() && height() <= space.height();
}

void AboutBox::FitPictures(const QSize& space)
{
    double fitting = 0;
    double tooLarge = pictureScale;
    for (int step = 0; step < ScaleSearchSteps; ++step) {
        const double scale = (fitting + tooLarge) / 2;
        ShowPicturesAt(scale);
        (Fits(space) ? fitting : tooLarge) = scale;
    }
    ShowPicturesAt(fitting > 0 ? fitting : tooLarge);
    layout()->activate();
}

void AboutBox::ShowPicturesAt(double scale)
{
    pictureScale = scale;
    const qreal ratio = devicePixelRatioF();
    logo->setPixmap(ScaledPicture(ProductLogo, scale, ratio));
    makerLogo->setPixmap(ScaledPicture(MakerLogo, scale, ratio));
    // The credits' pictures come from the provider; a fresh text document asks it again.
    creditsPictures.clear();
    credits->setResourceProvider([this](const QUrl& name) { return QVariant(CreditsPicture(name)); });
    const QString text = credits->text();
    credits->clear();
    credits->setText(text);
}

QPixmap AboutBox::CreditsPicture(const QUrl& name)
{
    const QString path = PicturePath(name);
    auto found = creditsPictures.find(path);
    if (found == creditsPictures.end())
        found = creditsPictures.insert(path, ScaledPicture(path, pictureScale, devicePixelRatioF()));
    return *found;
}
