#include "library/AboutBox.h"

#include "library/AboutBoxLabel.h"
#include "library/TextUpToZeroByte.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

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

} // namespace

AboutBox::AboutBox(QWidget* parent, const QString& productVersion, const QString& legalNotice)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setStyleSheet(QStringLiteral("QLabel { padding: 0 0 0 0; }"));
    setObjectName(QStringLiteral("AboutBox"));

    logo = AddLabel(new AboutBoxLabel);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    logo->setPixmap(QPixmap(QStringLiteral(":/product_logo.png")));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(logo, 0, Qt::AlignHCenter);

    const QString version = productVersion.isEmpty() ? QStringLiteral("?.?.?") : productVersion;
    column->addWidget(AddLabel(new AboutBoxLabel(tr("Product Version: <b>") + version + tr(" x64") + tr(" Release") +
                                                 QStringLiteral("</b>"))));
    column->addWidget(AddLabel(new AboutBoxLabel(tr("Qt Version: <b>%1</b>").arg(QString::fromLatin1(qVersion())))));
    AboutBoxLabel* credits = AddLabel(new AboutBoxLabel(Credits()));
    credits->setAlignment(Qt::AlignHCenter);
    column->addWidget(credits);

    makerLogo = AddLabel(new AboutBoxLabel);
    makerLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    makerLogo->setPixmap(QPixmap(QStringLiteral(":/quillmark_logo.png")));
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
