#include "library/PreferencesDialog.h"

#include "controls/ColorControl.h"
#include "controls/IntSpinBox.h"
#include "core/parameters/PreferenceKeys.h"
#include "core/support/QMColor.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "gui/UserPrompts.h"
#include "library/FilterSettingsGroup.h"
#include "library/PreviousVersionImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The colour controls' keys, which address them through setBackgroundColor only.
constexpr int Color1Key = 1;
constexpr int Color2Key = 2;
constexpr int MatteColorKey = 3;

const QString DefaultColor1 = QStringLiteral("RGB: 204 204 204 ");
const QString DefaultColor2 = QStringLiteral("RGB: 255 255 255 ");
const QString DefaultMatteColor = QStringLiteral("RGB: 0 255 255 ");
constexpr int DefaultGridSize = 8;
constexpr int DefaultFavorSpeedFactor = 50;
constexpr int DefaultMessageCheckFrequency = 1;

// The style list's entries.
enum Style
{
    NoMatte = 0,
    BlackMatte = 1,
    GrayMatte = 2,
    WhiteMatte = 3,
    CustomMatte = 4
};

// The wait cursor while it lives.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QColor OpaqueColor(const QMColor& colour)
{
    unsigned char r, g, b;
    colour.ToRgb8(r, g, b);
    return QColor(r, g, b);
}

// Fills the rectangle given by its first and last pixel, both included.
void FillInclusive(QImage& image, int left, int top, int right, int bottom, const QColor& colour)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            image.setPixelColor(x, y, colour);
}

QImage WithCentre(const QImage& base, const QColor& colour)
{
    QImage image = base.copy();
    FillInclusive(image, 2, 2, 13, 13, colour);
    return image;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return row;
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    auto* left = new QVBoxLayout;
    left->addWidget(MakePerformanceGroup());
    left->addWidget(MakeTransparencyGroup());
    left->addWidget(MakeNewsloftGroup());
    left->addWidget(MakeMiscellaneousGroup());

    auto* ok = new QPushButton(tr("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    ok->setToolTip(tr("Close the dialog and apply changes"));
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setToolTip(tr("Close the dialog and discard changes"));
    auto* right = new QVBoxLayout;
    right->addWidget(ok);
    right->addWidget(cancel);
    right->addStretch();

    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (ColorControl* control : {color1, color2, matteColor}) {
        connect(this, &PreferencesDialog::setBackgroundColor, control, &ParameterControl::SetValueWithKey);
        connect(control, &ParameterControl::ValueChanged, this, &PreferencesDialog::UpdateUI);
    }

    Load();
    top->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(tr("Preferences"));
}

QWidget* PreferencesDialog::MakePerformanceGroup()
{
    speed = new QSlider(Qt::Horizontal);
    speed->setObjectName(QStringLiteral("speed"));
    speed->setRange(0, 100);
    speed->setTickPosition(QSlider::TicksBelow);
    speed->setTickInterval(25);
    speed->setToolTip(tr("Favor Memory or Speed"));
    progressive = new QCheckBox(tr("Use progressive preview"));
    progressive->setObjectName(QStringLiteral("progressive"));
    progressive->setToolTip(tr("Uncheck this box if you want to disable the progressive refinement in the preview"));

    auto* group = new QGroupBox(tr("Performance"));
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(Row({new QLabel(tr("Memory")), speed, new QLabel(tr("Speed"))}));
    layout->addWidget(progressive);
    return group;
}

QWidget* PreferencesDialog::MakeTransparencyGroup()
{
    style = new QComboBox;
    style->setObjectName(QStringLiteral("style"));
    style->addItems({tr("None"), tr("Black Matte"), tr("Gray Matte"), tr("White Matte"), tr("Custom Matte")});
    style->setToolTip(tr("Changes the way the background is drawn on images with transparency"));

    stylePages = new QStackedWidget;
    stylePages->addWidget(MakeCheckerboardGroup());
    for (int page = BlackMatte; page <= WhiteMatte; ++page)
        stylePages->addWidget(new QWidget);
    stylePages->addWidget(MakeMatteGroup());

    connect(style, &QComboBox::currentIndexChanged, this, &PreferencesDialog::UpdateUI);
    connect(style, &QComboBox::currentIndexChanged, stylePages, &QStackedWidget::setCurrentIndex);

    auto* group = new QGroupBox(tr("Transparency Settings"));
    auto* layout = new QVBoxLayout(group);
    QHBoxLayout* styleRow = Row({new QLabel(tr("Style: ")), style});
    styleRow->addStretch();
    layout->addLayout(styleRow);
    layout->addWidget(stylePages);
    return group;
}

QWidget* PreferencesDialog::MakeCheckerboardGroup()
{
    color1 = MakeColorControl(Color1Key, tr("Color 1"), tr("Color 1"), "color1");
    color2 = MakeColorControl(Color2Key, tr("Color 2"), tr("Color 2"), "color2");
    const QString gridToolTip = tr("Size of squares in checkerboard pattern");
    gridSize = new IntSpinBox;
    gridSize->setObjectName(QStringLiteral("gridSize"));
    gridSize->setRange(2, 30);
    gridSize->setToolTip(gridToolTip);
    gridSize->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* gridLabel = new QLabel(tr("Grid Size (pixels)"));
    gridLabel->setToolTip(gridToolTip);
    auto* reset = new QPushButton(tr("Reset to Default"));
    reset->setObjectName(QStringLiteral("reset"));
    reset->setToolTip(tr("Reset the checkerboard parameters to the factory default"));
    reset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(reset, &QPushButton::clicked, this, &PreferencesDialog::ResetCheckerboardToDefaults);

    checkerboard = new QGroupBox(tr("Checkerboard"));
    checkerboard->setObjectName(QStringLiteral("checkerboard"));
    auto* grid = new QGridLayout(checkerboard);
    grid->addWidget(color1, 0, 0);
    grid->addWidget(color2, 1, 0);
    grid->setColumnMinimumWidth(1, 30);
    QHBoxLayout* gridRow = Row({gridLabel, gridSize});
    gridRow->addStretch();
    grid->addLayout(gridRow, 0, 2);
    grid->addWidget(reset, 1, 2);
    return checkerboard;
}

QWidget* PreferencesDialog::MakeMatteGroup()
{
    matteColor = MakeColorControl(MatteColorKey, tr("Color"), tr("Custom Matte Color"), "matteColor");
    matte = new QGroupBox(tr("Matte Color"));
    matte->setObjectName(QStringLiteral("matte"));
    auto* layout = new QVBoxLayout(matte);
    layout->addWidget(matteColor);
    layout->addStretch();
    return matte;
}

QWidget* PreferencesDialog::MakeNewsloftGroup()
{
    frequency = new QComboBox;
    frequency->setObjectName(QStringLiteral("frequency"));
    frequency->addItems({tr("Daily"), tr("Weekly"), tr("Monthly"), tr("Every 6 months"), tr("Never")});
    prompt = new QCheckBox(tr("Ask me before making a network connection"));
    prompt->setObjectName(QStringLiteral("prompt"));

    auto* group = new QGroupBox(tr("Newsloft"));
    group->setToolTip(tr("This program can use an internet connection to check\n for product updates and special "
                         "offers."));
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(Row({new QLabel(tr("Message checking frequency: ")), frequency}));
    layout->addWidget(prompt);
    return group;
}

QWidget* PreferencesDialog::MakeMiscellaneousGroup()
{
    newLayer = new QCheckBox(tr("Disable Output On New Layer"));
    newLayer->setObjectName(QStringLiteral("newLayer"));
    newLayer->setToolTip(tr("Disables the feature that allows to render the results of the filter in a new layer"));
    auto* run = new QPushButton(tr("Run"));
    run->setObjectName(QStringLiteral("run"));
    run->setToolTip(tr("The user settings from the old version are imported automatically.\nUse this button if you "
                       "want to force the process to run again."));
    connect(run, &QPushButton::clicked, this, &PreferencesDialog::doUpdate);
    importStatus = new QLabel;
    importStatus->setObjectName(QStringLiteral("importStatus"));

    auto* group = new QGroupBox(tr("Miscellaneous"));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(newLayer);
    layout->addLayout(Row({run, importStatus}));
    return group;
}

ColorControl* PreferencesDialog::MakeColorControl(int key, const QString& label, const QString& toolTip,
                                                  const char* name)
{
    auto* control = new ColorControl(key, label, toolTip, false);
    control->setObjectName(QString::fromLatin1(name));
    control->layout()->setContentsMargins(3, 1, 3, 1);
    return control;
}

void PreferencesDialog::Load()
{
    QSettings settings;
    speed->setValue(settings.value(FavorSpeedFactorKey, DefaultFavorSpeedFactor).toInt());
    newLayer->setChecked(settings.value(DisableOutputOnNewLayerKey, false).toBool());

    settings.beginGroup(NewsloftGroup);
    frequency->setCurrentIndex(settings.value(MessageCheckFrequencyKey, DefaultMessageCheckFrequency).toInt());
    prompt->setChecked(settings.value(PromptBeforeConnectingKey, false).toBool());
    settings.endGroup();

    settings.beginGroup(FilterSettingsGroup());
    progressive->setChecked(settings.value(UseProgressivePreviewKey, true).toBool());
    importStatus->setText(settings.value(UserSettingsImportedKey, false).toBool()
                              ? tr("Velarix 2 user settings have already been imported.\nPress this button if you "
                                   "want to do it again.")
                              : tr("Please press the button to import \nVelarix 2 user settings."));
    settings.endGroup();

    settings.beginGroup(FilterDialogGroup);
    emit setBackgroundColor(MatteColorKey, settings.value(CustomMatteColorKey, DefaultMatteColor));
    emit setBackgroundColor(Color1Key, settings.value(PreviewCheckerboardColor1Key, DefaultColor1));
    emit setBackgroundColor(Color2Key, settings.value(PreviewCheckerboardColor2Key, DefaultColor2));
    style->setCurrentIndex(settings.value(PreviewMatteKey, int(NoMatte)).toInt());
    gridSize->setValue(settings.value(PreviewCheckerboardSizeKey, DefaultGridSize).toInt());
    settings.endGroup();

    UpdateUI();
}

void PreferencesDialog::doUpdate()
{
    const QString importedKey = FilterSettingsGroup() + QLatin1Char('/') + UserSettingsImportedKey;
    const bool alreadyImported = QSettings().value(importedKey, false).toBool();
    const Filter& filter = *CurrentGeneralFilter->GetFilter();
    ImportOutcome outcome;
    {
        const WaitCursor waitCursor;
        outcome = ImportPreviousVersionSettings(
            filter.GetPreviousVersionSettingsFolder(),
            CurrentGeneralFilter->GetUserSettingsFolder() + QLatin1Char('/') + filter.GetClassName(), filter);
    }
    // The report's dialog is the one of the batch log: an OK button above read-only rich text.
    const QString report = ImportReport(outcome, alreadyImported);
    if (!report.isEmpty())
        UserPrompts::Current().ShowBatchLog(this, ProductName(), report);
    if (!outcome.imported.isEmpty())
        emit newUserSettingsAdded();
    QSettings().setValue(importedKey, true);
}

void PreferencesDialog::OnOk()
{
    {
        QSettings settings;
        settings.setValue(FavorSpeedFactorKey, speed->value());
        settings.setValue(DisableOutputOnNewLayerKey, newLayer->isChecked());

        settings.beginGroup(NewsloftGroup);
        settings.setValue(MessageCheckFrequencyKey, frequency->currentIndex());
        settings.setValue(PromptBeforeConnectingKey, prompt->isChecked());
        settings.endGroup();

        settings.beginGroup(FilterSettingsGroup());
        settings.setValue(UseProgressivePreviewKey, progressive->isChecked());
        settings.endGroup();

        settings.beginGroup(FilterDialogGroup);
        settings.setValue(CustomMatteColorKey, matteColor->GetColor().ToText());
        settings.setValue(PreviewCheckerboardColor1Key, color1->GetColor().ToText());
        settings.setValue(PreviewCheckerboardColor2Key, color2->GetColor().ToText());
        settings.setValue(PreviewMatteKey, style->currentIndex());
        settings.setValue(PreviewCheckerboardSizeKey, gridSize->value());
        settings.endGroup();
    }
    accept();
}

void PreferencesDialog::FillBackgroundStyleImages()
{
    style->setIconSize(QSize(16, 16));
    QImage base(16, 16, QImage::Format_RGB32);
    base.fill(Qt::black);
    FillInclusive(base, 1, 1, 14, 14, Qt::white);
    FillInclusive(base, 2, 2, 13, 13, Qt::black);

    QImage none = WithCentre(base, OpaqueColor(color1->GetColor()));
    const QColor second = OpaqueColor(color2->GetColor());
    FillInclusive(none, 2, 2, 7, 7, second);
    FillInclusive(none, 8, 8, 13, 13, second);

    style->setItemIcon(BlackMatte, QPixmap::fromImage(base));
    style->setItemIcon(GrayMatte, QPixmap::fromImage(WithCentre(base, QColor(Qt::gray))));
    style->setItemIcon(WhiteMatte, QPixmap::fromImage(WithCentre(base, Qt::white)));
    style->setItemIcon(CustomMatte, QPixmap::fromImage(WithCentre(base, OpaqueColor(matteColor->GetColor()))));
    style->setItemIcon(NoMatte, QPixmap::fromImage(none));
}

void PreferencesDialog::UpdateUI()
{
    FillBackgroundStyleImages();
    checkerboard->setEnabled(style->currentIndex() == NoMatte);
    matte->setEnabled(style->currentIndex() == CustomMatte);
}

void PreferencesDialog::ResetCheckerboardToDefaults()
{
    emit setBackgroundColor(Color1Key, DefaultColor1);
    emit setBackgroundColor(Color2Key, DefaultColor2);
    gridSize->setValue(DefaultGridSize);
    UpdateUI();
}
