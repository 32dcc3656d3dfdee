/*
 * Builds the licence page: a read-only text from a resource and a centred check box beneath it
 * whose toggles go straight into the install model, which keeps the only copy of the choice. Sizes
 * come from the font-based grid, and positions come from anchors applied at each resize.
 */
#include "installer/gui/LicenseView.h"

#include "installer/InstallModel.h"
#include "installer/InstallerStrings.h"
#include "system/Resources.h"

#include <QCheckBox>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr int ParagraphSpacing = 6;

// The licence resource: UTF-8 text whose paragraphs end in carriage returns.
QString LicenseText()
{
    const uchar* data = nullptr;
    qint64 size = 0;
    // A nonzero result means the resource could not be loaded; the page then shows an empty text.
    if (LoadResourceData(QStringLiteral("TYPE_LICENSE"), QStringLiteral("LICENSE_TEXT"), &data, &size) != 0)
        return QString();
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), size);
    // Windows line ends go first: for "a\r\nb", replacing lone carriage returns first would give
    // "a\n\nb", an empty paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LicenseView::LicenseView(InstallModel& model, QWidget* parent)
    : SubViewImpl(parent)
    , model(model)
{
    auto* text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("1001"));
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->resize(TemplateSize(336, 196));
    text->setPlainText(LicenseText());
    // This runs after setPlainText, which replaces the document, so that every paragraph keeps the
    // spacing.
    QTextCursor paragraphs(text->document());
    paragraphs.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setBottomMargin(ParagraphSpacing);
    paragraphs.mergeBlockFormat(spaced);
    auto* agree = new QCheckBox(this);
    agree->setObjectName(QStringLiteral("1002"));
    agree->setText(LoadResourceString(StringLicenseAgreed));
    agree->resize(TemplateSize(150, 10));

    AnchorRecord textAnchor;
    textAnchor.left = 7;
    textAnchor.right = 7;
    textAnchor.top = 7;
    textAnchor.bottom = 55;
    textAnchor.anchoredLeft = textAnchor.anchoredRight = textAnchor.anchoredTop = textAnchor.anchoredBottom = true;
    AddControl(text, textAnchor);
    AnchorRecord agreeAnchor;
    agreeAnchor.bottom = 17;
    agreeAnchor.anchoredBottom = true;
    agreeAnchor.centredHorizontally = true;
    AddControl(agree, agreeAnchor);

    connect(agree, &QCheckBox::toggled, this, [this](bool checked) { this->model.SetLicenseAccepted(checked); });
}
