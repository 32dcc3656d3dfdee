/*
 * Builds the preferences dialog from group-making methods, fills it from Preferences and writes it
 * back only when OK is pressed. The colour controls get their values through the
 * setBackgroundColor signal, addressed by key. They report changes to UpdateUI, which redraws the
 * style list's icons and enables the checkerboard or matte group for the chosen style. The Run
 * button imports the earlier version's user settings at once, apart from the OK and Cancel choice.
 * Some values are stored per filter class, taken from the run's filter.
 */
#include "library/PreferencesDialog.h"

#include "controls/ColorControl.h"
#include "controls/IntSpinBox.h"
#include "core/parameters/Preferences.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "gui/QMColorConversion.h"
#include "gui/UserPrompts.h"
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
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The colour controls' keys, which address them through setBackgroundColor only.
constexpr int Color1Key = 1;
constexpr int Color2Key = 2;
constexpr int MatteColorKey = 3;

// The style list's entries.
enum Style
{
    // The values are the positions of the style list's items and of stylePages' pages, and are
    // stored as the preview matte index.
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
    // Restores the cursor on every exit from its scope, including one by an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The class name of the run's filter, which names its own group of the settings store.
QString FilterClassName(GeneralFilter& run)
{
    return run.GetFilter()->GetClassName();
}

// Fills the rectangle given by its first and last pixel, both included.
void FillInclusive(QImage& image, int left, int top, int right, int bottom, const QColor& colour)
{
    // Both ends are included: left 2 and right 13 fill 12 columns.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            image.setPixelColor(x, y, colour);
}

QImage WithCentre(const QImage& base, const QColor& colour)
{
    // copy gives the icon its own pixels, so filling the centre leaves base unchanged.
    QImage image = base.copy();
    // Fills the 12-by-12 centre inside the base's white ring.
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
    : PreferencesDialog(RequireCurrentGeneralFilter(), parent)
{
}

PreferencesDialog::PreferencesDialog(GeneralFilter& run, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , run(run)
{
    // The Make methods create the members that the connections below and Load use, so they must
    // run first.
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
    // The controls come from MakeCheckerboardGroup and MakeMatteGroup. Each one receives every
    // setBackgroundColor emission and is addressed by the key it was built with.
    for (ColorControl* control : {color1, color2, matteColor}) {
        connect(this, &PreferencesDialog::setBackgroundColor, control, &ParameterControl::SetValueWithKey);
        // A colour change redraws the style icons, which show the colours.
        connect(control, &ParameterControl::ValueChanged, this, &PreferencesDialog::UpdateUI);
    }

    // Load runs after the connections, so its colour emissions reach the controls and its style
    // change switches the stacked page.
    Load();
    // The dialog takes its contents' size hint and cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(tr("Preferences"));
}

QWidget* PreferencesDialog::MakePerformanceGroup()
{
    speed = new QSlider(Qt::Horizontal);
    speed->setObjectName(QStringLiteral("speed"));
    // 0 favours memory and 100 favours speed; ticks every 25 give five marks.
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
    // The item order must match the Style values.
    style->addItems({tr("None"), tr("Black Matte"), tr("Gray Matte"), tr("White Matte"), tr("Custom Matte")});
    style->setToolTip(tr("Changes the way the background is drawn on images with transparency"));

    stylePages = new QStackedWidget;
    // One page per style: the checkerboard at 0, empty pages for the three fixed mattes at 1 to 3,
    // and the matte colour at 4.
    stylePages->addWidget(MakeCheckerboardGroup());
    for (int page = BlackMatte; page <= WhiteMatte; ++page)
        stylePages->addWidget(new QWidget);
    stylePages->addWidget(MakeMatteGroup());

    // Both connections fire on each index change, and UpdateUI enables the group on the page
    // shown.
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
    // Checkerboard squares of 2 to 30 pixels.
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
    // An empty column 30 pixels wide separates the colours from the grid size and the reset
    // button.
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
    // Item indices are the stored frequency values that NewsloftWidget turns into intervals; 4 is
    // Never.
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
    // The import runs at once, without waiting for OK, and Cancel does not undo it.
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
    auto* control = new ColorControl(run.GetHostAdapter(), key, label, toolTip, false);
    control->setObjectName(QString::fromLatin1(name));
    control->layout()->setContentsMargins(3, 1, 3, 1);
    return control;
}

void PreferencesDialog::Load()
{
    const Preferences preferences;
    speed->setValue(preferences.FavorSpeedFactor());
    newLayer->setChecked(preferences.DisableOutputOnNewLayer());

    // The stored frequency is used directly as the list index.
    frequency->setCurrentIndex(preferences.MessageCheckFrequency());
    prompt->setChecked(preferences.PromptBeforeConnecting());

    // Both values are stored under the run's filter class, so each filter keeps its own.
    progressive->setChecked(preferences.UseProgressivePreview(FilterClassName(run)));
    importStatus->setText(preferences.UserSettingsImported(FilterClassName(run))
                              ? tr("Velarix 2 user settings have already been imported.\nPress this button if you "
                                   "want to do it again.")
                              : tr("Please press the button to import \nVelarix 2 user settings."));

    // The colours reach the controls as text through the keyed signal: the matte colour first,
    // then the two checkerboard colours.
    emit setBackgroundColor(MatteColorKey, preferences.CustomMatteColor().ToText());
    emit setBackgroundColor(Color1Key, preferences.PreviewCheckerboardColor1().ToText());
    emit setBackgroundColor(Color2Key, preferences.PreviewCheckerboardColor2().ToText());
    // Setting the style switches the stacked page through the connection. An index of 0, equal to
    // the current one, emits nothing and leaves page 0 shown.
    style->setCurrentIndex(preferences.PreviewMatte());
    gridSize->setValue(preferences.PreviewCheckerboardSize());

    // Called explicitly, so the icons and enabled groups match the loaded values even when no
    // signal fired.
    UpdateUI();
}

void PreferencesDialog::doUpdate()
{
    // Read before the import, so the report can tell a repeated import from a first one.
    const bool alreadyImported = Preferences().UserSettingsImported(FilterClassName(run));
    // The filter gives the earlier version's settings folder, and its class name names the target
    // folder under the run's user settings folder.
    const Filter& filter = *run.GetFilter();
    ImportOutcome outcome;
    {
        // The wait cursor lasts only for the import and is restored before the report is shown.
        const WaitCursor waitCursor;
        outcome = ImportPreviousVersionSettings(filter.GetPreviousVersionSettingsFolder(),
                                                run.GetUserSettingsFolder() + QLatin1Char('/') + filter.GetClassName(),
                                                filter);
    }
    // The report's dialog is the one of the batch log: an OK button above read-only rich text.
    const QString report = ImportReport(outcome, alreadyImported);
    // An empty report shows no dialog.
    if (!report.isEmpty())
        UserPrompts::Current().ShowBatchLog(this, ProductName(), report, Qt::RichText);
    // Listeners hear of new settings only when at least one was imported.
    if (!outcome.imported.isEmpty())
        emit newUserSettingsAdded();
    // The import is marked done even when nothing was imported.
    Preferences().SetUserSettingsImported(FilterClassName(run), true);
}

void PreferencesDialog::OnOk()
{
    {
        // The inner scope ends the Preferences object before accept runs.
        Preferences preferences;
        preferences.SetFavorSpeedFactor(speed->value());
        preferences.SetDisableOutputOnNewLayer(newLayer->isChecked());
        // The frequency list's index is stored as the frequency.
        preferences.SetMessageCheckFrequency(frequency->currentIndex());
        preferences.SetPromptBeforeConnecting(prompt->isChecked());
        preferences.SetUseProgressivePreview(FilterClassName(run), progressive->isChecked());
        preferences.SetCustomMatteColor(matteColor->GetColor());
        preferences.SetPreviewCheckerboardColor1(color1->GetColor());
        preferences.SetPreviewCheckerboardColor2(color2->GetColor());
        // The style index is stored as the preview matte; the Style values are the list indices.
        preferences.SetPreviewMatte(style->currentIndex());
        preferences.SetPreviewCheckerboardSize(gridSize->value());
    }
    accept();
}

void PreferencesDialog::FillBackgroundStyleImages()
{
    style->setIconSize(QSize(16, 16));
    // Base icon: a black outer border 1 pixel wide, a white ring inside it and a black 12-by-12
    // centre. It serves as the Black Matte icon.
    QImage base(16, 16, QImage::Format_RGB32);
    base.fill(Qt::black);
    FillInclusive(base, 1, 1, 14, 14, Qt::white);
    FillInclusive(base, 2, 2, 13, 13, Qt::black);

    // The None icon draws a 2-by-2 checkerboard in the centre. Colour 1 fills the whole centre,
    // then colour 2 fills the top-left quarter (2 to 7) and the bottom-right quarter (8 to 13).
    QImage none = WithCentre(base, ToQColor(color1->GetColor()));
    const QColor second = ToQColor(color2->GetColor());
    FillInclusive(none, 2, 2, 7, 7, second);
    FillInclusive(none, 8, 8, 13, 13, second);

    // Icons are set by Style value, and the Style values are the item indices.
    style->setItemIcon(BlackMatte, QPixmap::fromImage(base));
    style->setItemIcon(GrayMatte, QPixmap::fromImage(WithCentre(base, QColor(Qt::gray))));
    style->setItemIcon(WhiteMatte, QPixmap::fromImage(WithCentre(base, Qt::white)));
    style->setItemIcon(CustomMatte, QPixmap::fromImage(WithCentre(base, ToQColor(matteColor->GetColor()))));
    style->setItemIcon(NoMatte, QPixmap::fromImage(none));
}

void PreferencesDialog::UpdateUI()
{
    FillBackgroundStyleImages();
    // The checkerboard settings apply only to no matte, and the matte colour only to the custom
    // matte.
    checkerboard->setEnabled(style->currentIndex() == NoMatte);
    matte->setEnabled(style->currentIndex() == CustomMatte);
}

void PreferencesDialog::ResetCheckerboardToDefaults()
{
    // Only the checkerboard's colours and size change, in the controls only; they are stored when
    // OK is pressed.
    emit setBackgroundColor(Color1Key, DefaultPreviewCheckerboardColor1);
    emit setBackgroundColor(Color2Key, DefaultPreviewCheckerboardColor2);
    gridSize->setValue(DefaultPreviewCheckerboardSize);
    UpdateUI();
}
