/*
 * Builds and drives the tone-curve editor. The constructor lays out the channel row, the chart
 * with its two bars, the point fields, the eyedroppers, the sliders and the button row, and wires
 * canvas, fields and buttons to the slots here. The CurveSet model holds all curves and tone
 * amounts. The canvas reads it through a pointer, while sliders, eyedroppers, Load and Reset write
 * it. After each change the affected channels go out as text through ValueChanged, keyed by
 * ToneCurveKeys, and finished gestures emit AddUndoStep. SetValueWithKey updates the model from
 * outside without reporting back.
 */
#include "controls/ToneCurveControl.h"

#include "controls/CanvasBar.h"
#include "controls/ChannelItemDelegate.h"
#include "controls/ColorPickButton.h"
#include "controls/CurveCanvas.h"
#include "controls/CurveFile.h"
#include "controls/DoubleSpinBox.h"
#include "controls/IntSliderControl.h"
#include "core/support/QMColor.h"
#include "curves/ToneCurveKeys.h"
#include "filter/FilmKind.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "filter/SafeFileWriter.h"
#include "gui/UserPrompts.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Each value serves three purposes: it indexes the sliders array, it is the key given to
// IntSliderControl, and it comes back to sliderChanged as that key.
enum SliderKey
{
    ContrastSlider = 0,
    ShadowsSlider = 1,
    MidtonesSlider = 2,
    HighlightsSlider = 3
};

// Save compares it case-sensitively, so a chosen name "curve.F1C" becomes "curve.F1C.f1c".
const QString CurveFileExtension = QStringLiteral(".f1c");

// Whether the run's film has grey images.
bool IsMonochromeRun(const GeneralFilter* run)
{
    // With no run or no filter, the editor is a colour editor.
    if (!run || !run->GetFilter())
        return false;
    const FilmKind* film = FindFilmKind(run->GetFilter()->GetFilterType());
    // An unknown film kind also counts as colour.
    return film && film->monochrome;
}

// The channel of a curve key, or -1.
int ChannelOfKey(int key)
{
    // A linear search over ToneCurveKeys; a key that is not a curve key gives -1, which
    // SetValueWithKey ignores.
    for (int channel = 0; channel < CurveSet::ChannelCount; ++channel)
        if (ToneCurveKeys[channel] == key)
            return channel;
    return -1;
}

QString CurveFileFilter()
{
    // The filter string shared by the Save and Load file dialogs.
    return ToneCurveControl::tr("Curve ") + QStringLiteral("(*.f1c)");
}

} // namespace

// The parent argument is not passed on; the control stays unparented here.
ToneCurveControl::ToneCurveControl(QWidget* parent)
    : ToneCurveControl(CurrentGeneralFilter, parent)
{
}

// The parent argument is unused, and the control registers under KeyCErg.
ToneCurveControl::ToneCurveControl(const GeneralFilter* run, QWidget*)
    : ParameterControl(KeyCErg)
    , monochrome(IsMonochromeRun(run))
    , fileWriter(std::make_unique<SafeFileWriter>())
{
    auto* mainLayout = new QVBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    BuildChannelRow(mainLayout);

    // The canvas must exist before BuildFieldGrid, which connects the fields and the Delete button
    // to it.
    canvas = new CurveCanvas(this, monochrome);
    canvas->show();
    // All channels are reset before the canvas is given the model pointer, so its first paint sees
    // identity curves.
    model.Reset(CurveSet::AllChannels);
    canvas->model = &model;
    connect(canvas, SIGNAL(curveChanged()), this, SLOT(sendNewCurve()));
    connect(canvas, SIGNAL(AddUndoStep()), this, SLOT(SendUndoStep()));
    connect(canvas, SIGNAL(mouseMoved(float, float, bool, bool)), this, SLOT(OnmouseMoved(float, float, bool, bool)));

    auto* outputBar = new CanvasBar;
    outputBar->setToolTip(tr("Displays the output brightness range; click to flip the orientation"));
    // The bars are 15 pixels thick and as long as the canvas's minimum height or width.
    outputBar->setMinimumSize(15, canvas->minimumHeight());
    auto* inputBar = new CanvasBar;
    inputBar->setToolTip(tr("Displays the input brightness range; click to flip the orientation"));
    inputBar->setMinimumSize(canvas->minimumWidth(), 15);
    for (CanvasBar* bar : {outputBar, inputBar}) {
        bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A click on either bar repaints both bars and the canvas together.
        for (QWidget* repainted :
             {static_cast<QWidget*>(outputBar), static_cast<QWidget*>(inputBar), static_cast<QWidget*>(canvas)})
            connect(bar, SIGNAL(clicked()), repainted, SLOT(update()));
    }

    // The output bar sits left of the canvas, the input bar below it, and the point fields below
    // that.
    auto* chartGrid = new QGridLayout;
    chartGrid->addWidget(outputBar, 0, 0, Qt::AlignRight);
    chartGrid->addWidget(canvas, 0, 1);
    chartGrid->addWidget(inputBar, 1, 1);
    chartGrid->addLayout(BuildFieldGrid(), 2, 1);
    mainLayout->addLayout(chartGrid);
    mainLayout->setAlignment(chartGrid, Qt::AlignHCenter);

    BuildSliders(mainLayout);
    BuildButtonRow(mainLayout);
    setLayout(mainLayout);
}

ToneCurveControl::~ToneCurveControl() = default;

void ToneCurveControl::BuildChannelRow(QVBoxLayout* mainLayout)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Channel:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    channelChoice = new QComboBox;
    channelChoice->setObjectName(QStringLiteral("channelChoice"));
    for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(channelChoice)})
        widget->setToolTip(tr("Channel the tone controls will affect"));
    channelChoice->setMinimumWidth(90);
    // A monochrome editor has only index 0, so currentChannel stays 0.
    if (monochrome) {
        channelChoice->addItem(tr("Gray"));
    } else {
        channelChoice->setItemDelegate(new ChannelItemDelegate(channelChoice));
        channelChoice->addItems({tr("RGB"), tr("Red"), tr("Green"), tr("Blue")});
    }
    // The items are added before this connection, so currentChannelChanged, which uses canvas,
    // cannot fire while canvas is still unset.
    connect(channelChoice, SIGNAL(currentIndexChanged(int)), this, SLOT(currentChannelChanged(int)));
    row->addStretch();
    row->addWidget(label);
    row->addWidget(channelChoice);
    row->addStretch();
    mainLayout->addLayout(row);
}

QLayout* ToneCurveControl::BuildFieldGrid()
{
    auto* grid = new QGridLayout;
    const QString inputTip = tr("The input value for the selected control point on the curve");
    const QString outputTip = tr("The output value for the selected control point on the curve");
    auto* inputLabel = new QLabel(tr("Input:"));
    auto* outputLabel = new QLabel(tr("Output:"));
    inputLabel->setToolTip(inputTip);
    outputLabel->setToolTip(outputTip);
    inputField = new DoubleSpinBox;
    outputField = new DoubleSpinBox;
    inputField->setObjectName(QStringLiteral("inputField"));
    outputField->setObjectName(QStringLiteral("outputField"));
    for (DoubleSpinBox* field : {inputField, outputField}) {
        // The minimum -1 is shown as the blank special-value text, which marks that no point is
        // selected.
        field->setRange(-1, 100);
        field->setSpecialValueText(QStringLiteral("   "));
        field->setToolTip(field == inputField ? inputTip : outputTip);
        connect(field, SIGNAL(editingFinished()), this, SLOT(SendUndoStep()));
    }
    grid->addWidget(inputLabel, 0, 0);
    grid->addWidget(outputLabel, 1, 0);
    grid->addWidget(inputField, 0, 1);
    grid->addWidget(outputField, 1, 1);
    grid->setColumnMinimumWidth(2, 40);

    deleteButton = new QPushButton(tr("Delete"));
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setToolTip(tr("Deletes the currently selected control point on the curve"));
    // Stays disabled until the canvas reports a selection through selectionChanged.
    deleteButton->setEnabled(false);
    grid->addWidget(deleteButton, 0, 3);

    // The fields hold canvas coordinates times 100, as OnmouseMoved writes them.
    connect(inputField, SIGNAL(valueChanged(double)), canvas, SLOT(changeInput(double)));
    connect(outputField, SIGNAL(valueChanged(double)), canvas, SLOT(changeOutput(double)));
    connect(canvas, SIGNAL(selectionChanged(bool)), deleteButton, SLOT(setEnabled(bool)));
    connect(deleteButton, SIGNAL(clicked()), canvas, SLOT(deleteSelectedPoint()));

    grid->addLayout(BuildEyedroppers(), 1, 3);
    return grid;
}

QLayout* ToneCurveControl::BuildEyedroppers()
{
    struct Eyedropper
    {
        // -1 is black, 0 is grey and 1 is white; colorSelected returns the level to setColor.
        int level;
        QString toolTip;
        const char* icon;
    };
    const Eyedropper eyedroppers[] = {
        {-1, tr("Click to select a point in the preview window that will become pure black"),
         ":/icons/eyedropper_black_16_normal.png"},
        {0, tr("Click to select a point in the preview window that will become neutral gray"),
         ":/icons/eyedropper_gray_16_normal.png"},
        {1, tr("Click to select a point in the preview window that will become pure white"),
         ":/icons/eyedropper_white_16_normal.png"},
    };
    auto* eyedropperRow = new QHBoxLayout;
    for (const Eyedropper& eyedropper : eyedroppers) {
        auto* button = new ColorPickButton(nullptr, eyedropper.level);
        button->setToolTip(eyedropper.toolTip);
        button->setIcon(QIcon(QString::fromLatin1(eyedropper.icon)));
        // Only the grey dropper is disabled, and only for a monochrome film.
        button->setEnabled(!(monochrome && eyedropper.level == 0));
        connect(button, SIGNAL(colorSelected(int, QRgb)), this, SLOT(setColor(int, QRgb)));
        connect(button, SIGNAL(ChangeShowOriginal(bool)), this, SLOT(onChangeShowOriginal(bool)));
        eyedropperRow->addWidget(button);
    }
    return eyedropperRow;
}

void ToneCurveControl::BuildSliders(QVBoxLayout* mainLayout)
{
    const QString labels[] = {tr("Contrast"), tr("Shadows"), tr("Midtones (Brightness)"), tr("Highlights")};
    const QString toolTips[] = {
        tr("Increases or decreases the contrast of the image at the expense of detail in highlights and shadows"),
        tr("Brightens or darkens only the shadows"),
        tr("Brightens or darkens strongest in the midtones"),
        tr("Brightens or darkens only the highlights"),
    };
    // The slider key also indexes labels and toolTips.
    for (int key = ContrastSlider; key <= HighlightsSlider; ++key) {
        // The range -100..100 becomes -1..1 in sliderChanged.
        sliders[key] = new IntSliderControl(key, labels[key], toolTips[key], -100, 100);
        connect(sliders[key], SIGNAL(ValueChanged(int, QVariant)), this, SLOT(sliderChanged(int, QVariant)));
        connect(sliders[key], SIGNAL(AddUndoStep()), this, SLOT(SendUndoStep()));
        mainLayout->addWidget(sliders[key]);
    }
}

void ToneCurveControl::BuildButtonRow(QVBoxLayout* mainLayout)
{
    auto* row = new QHBoxLayout;
    struct Button
    {
        QString text;
        QString toolTip;
        // A SLOT() string, so connect uses the string-based form.
        const char* slot;
    };
    const Button buttons[] = {
        {tr("Load"), tr("Load previously saved tone settings from a file"), SLOT(Load())},
        {tr("Save"), tr("Save the current tone settings to a file"), SLOT(Save())},
        {tr("Reset"), tr("Resets all the tone controls to their default position"), SLOT(Reset())},
    };
    for (const Button& spec : buttons) {
        auto* button = new QPushButton(spec.text);
        button->setToolTip(spec.toolTip);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, SIGNAL(clicked()), this, spec.slot);
        row->addWidget(button);
    }
    mainLayout->addLayout(row);
}

QVector<int> ToneCurveControl::GetKeys() const
{
    return {KeyCErg, KeyCEre, KeyCEgr, KeyCEbl};
}

void ToneCurveControl::UseFileWriter(std::unique_ptr<SafeFileWriter> writer)
{
    fileWriter = std::move(writer);
}

QString ToneCurveControl::ChannelText(int channel) const
{
    // Takes the whole curve set's data and converts only the one channel.
    CurveSetData data;
    model.GetData(data);
    return data.ChannelToText(channel);
}

void ToneCurveControl::ReportChannel(int channel)
{
    emit ValueChanged(ToneCurveKeys[channel], ChannelText(channel));
}

void ToneCurveControl::ReportAllChannels()
{
    for (int channel = 0; channel < CurveSet::ChannelCount; ++channel)
        ReportChannel(channel);
}

void ToneCurveControl::SetValueWithKey(int in_key, QVariant val)
{
    const int channel = ChannelOfKey(in_key);
    if (channel < 0)
        return;
    // The scratch copy starts from the identity curve, which a text of another channel keeps.
    model.Reset(channel);
    CurveSetData scratch;
    model.GetData(scratch);
    scratch.ChannelFromText(channel, val.toString());
    model.SetData(scratch, channel);
    canvas->update();
    // The sliders show only the current channel, so other channels need no refresh; nothing is
    // emitted back.
    if (channel == currentChannel)
        UpdateSlidersFromValues();
}

void ToneCurveControl::sendNewCurve()
{
    ReportChannel(currentChannel);
    UpdateSlidersFromValues();
}

void ToneCurveControl::sliderChanged(int key, QVariant val)
{
    // The slider value is scaled by 1/100, e.g. 35 becomes 0.35.
    const float t = val.toFloat() / 100.0f;
    const int c = currentChannel;
    switch (key) {
    case ContrastSlider:
        model.contrast[c] = t;
        break;
    case ShadowsSlider:
        model.shadows[c] = t;
        // The derived params are rebuilt from the amount and its strength whenever the amount
        // changes.
        model.shadowParams[c] = MakeToneParams(t, ShadowStrength(t));
        break;
    case MidtonesSlider:
        model.midtones[c] = t;
        model.midtoneParams[c] = MakeToneParams(t, MidtoneStrength(t));
        break;
    case HighlightsSlider:
        model.highlights[c] = t;
        model.highlightParams[c] = MakeToneParams(t, HighlightStrength(t));
        break;
    // An unknown key changes nothing and reports nothing.
    default:
        return;
    }
    canvas->update();
    // Reports the current channel's text and re-syncs the sliders.
    sendNewCurve();
}

void ToneCurveControl::UpdateSlidersFromValues()
{
    const int c = currentChannel;
    const float values[] = {model.contrast[c], model.shadows[c], model.midtones[c], model.highlights[c]};
    for (int key = ContrastSlider; key <= HighlightsSlider; ++key)
        sliders[key]->SetValueWithKey(key, int(std::lround(values[key] * 100.0f)));
    // selectedX of -1 means the channel has no selected point: both fields go blank and disabled.
    // OnmouseMoved is what enables them again.
    if (model.selectedX[c] == -1.0f) {
        for (DoubleSpinBox* field : {inputField, outputField}) {
            field->setValue(-1);
            field->setEnabled(false);
        }
    }
}

void ToneCurveControl::OnmouseMoved(float x, float y, bool selected, bool readonly)
{
    // Canvas coordinates 0..1 are shown as 0..100, e.g. x 0.25 shows 25.
    inputField->setValue(double(x * 100.0f));
    outputField->setValue(double(y * 100.0f));
    // Without a selection the values just written are replaced by -1, the blank minimum.
    if (!selected) {
        inputField->setValue(-1);
        outputField->setValue(-1);
    }
    inputField->setEnabled(!readonly);
    outputField->setEnabled(!readonly);
}

void ToneCurveControl::currentChannelChanged(int index)
{
    currentChannel = index;
    // The canvas draws and edits the channel at this index.
    canvas->channel = index;
    canvas->update();
    UpdateSlidersFromValues();
}

void ToneCurveControl::SetChannel(int index)
{
    // If the index differs, setCurrentIndex emits currentIndexChanged and currentChannelChanged
    // refreshes canvas and sliders; the assignment below sets currentChannel either way.
    channelChoice->setCurrentIndex(index);
    currentChannel = index;
}

void ToneCurveControl::setRGBChannel()
{
    SetChannel(0);
}

void ToneCurveControl::setRedChannel()
{
    SetChannel(1);
}

void ToneCurveControl::setGreenChannel()
{
    SetChannel(2);
}

void ToneCurveControl::setBlueChannel()
{
    SetChannel(3);
}

void ToneCurveControl::SendUndoStep()
{
    emit AddUndoStep();
}

void ToneCurveControl::onChangeShowOriginal(bool val)
{
    emit ChangeShowOriginal(val);
}

void ToneCurveControl::Reset()
{
    // All four steps run for every reset: report, repaint, sliders, then one undo step.
    model.Reset(CurveSet::AllChannels);
    ReportAllChannels();
    canvas->update();
    UpdateSlidersFromValues();
    emit AddUndoStep();
}

void ToneCurveControl::setColor(int level, QRgb rgb)
{
    // Keeps only red, green and blue; the alpha of rgb is dropped.
    const QMColor colour(qRed(rgb), qGreen(rgb), qBlue(rgb));
    switch (level) {
    case -1:
        // Black and white picks take monochrome into account; the grey pick does not, as its
        // dropper is disabled for monochrome.
        model.PickBlack(colour, monochrome);
        break;
    case 0:
        model.PickGray(colour);
        break;
    case 1:
        model.PickWhite(colour, monochrome);
        break;
    default:
        break;
    }
    // Every channel is reported, since a pick may change several channels.
    ReportAllChannels();
    canvas->update();
    emit AddUndoStep();
}

void ToneCurveControl::Save()
{
    CurveSetData data;
    model.GetData(data);
    const QByteArray bytes = CurveFileBytes(data);
    // Offers "curve.f1c" as the default name; an empty result means the user cancelled.
    QString fileName = UserPrompts::Current().ChooseFileToSave(tr("Save As"), tr("curve.f1c"), CurveFileFilter());
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(CurveFileExtension, Qt::CaseSensitive))
        fileName += CurveFileExtension;
    // A failed write only shows a warning; nothing else changes.
    if (!fileWriter->WriteWhole(fileName, bytes))
        UserPrompts::Current().Warning(this, ProductName(), tr("The file could not be written"));
}

void ToneCurveControl::Load()
{
    const QString fileName = UserPrompts::Current().ChooseFileToOpen(tr("Open"), CurveFileFilter());
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        UserPrompts::Current().Warning(this, ProductName(), tr("The file could not be opened"));
        return;
    }
    // Starts from the current data, so a parse failure returns before the model is touched.
    CurveSetData scratch;
    model.GetData(scratch);
    if (!ReadCurveFile(file.readAll(), scratch)) {
        UserPrompts::Current().Warning(this, ProductName(), tr("Error while parsing XML"));
        return;
    }
    // Every channel is reset before the parsed data is applied to all channels.
    model.Reset(CurveSet::AllChannels);
    model.SetData(scratch, CurveSet::AllChannels);
    canvas->update();
    UpdateSlidersFromValues();
    // The channels are reported after the sliders are synced, then one undo step covers the whole
    // load.
    ReportAllChannels();
    emit AddUndoStep();
}
