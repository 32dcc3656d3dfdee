// Shows every parameter control in one window, for looking at them on a real display. With
// "--screenshot FILE" it saves a grab of the screen once the window is up, then ends.
#include "controls/ChannelMixerControl.h"
#include "controls/CheckboxControl.h"
#include "controls/ColorControl.h"
#include "controls/CurveCanvas.h"
#include "controls/DoubleSliderControl.h"
#include "controls/IntSliderControl.h"
#include "controls/ListBoxControl.h"
#include "controls/RandomSeedControl.h"
#include "controls/ToneCurveControl.h"
#include "core/parameters/FourCharCode.h"
#include "engine/filters/CreateFilter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// Resource functions of the GUI resource bundle, handed to GuiResources so it can load and unload
// the bundle.
int qInitResources_velarix_gui();
int qCleanupResources_velarix_gui();

namespace {

// The group owns its layout and the controls added to it. It is returned without a parent until a
// layout takes it.
QGroupBox* Group(const QString& title, const QList<QWidget*>& controls)
{
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    for (QWidget* control : controls)
        layout->addWidget(control);
    return group;
}

// A press and release at a point of the chart, which selects the point there.
void ClickChart(QWidget* chart, QPoint at)
{
    // The press holds the left button and the release holds none, as in a real click.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, chart->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(chart, &event);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Its own settings store, so the colour history of the program is left alone.
    QApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationName(QStringLiteral("Velarix 3 Control Showcase"));
    GuiResources().SetFunctions(qInitResources_velarix_gui, qCleanupResources_velarix_gui);
    TestHostAdapter host(4, 4, 1, 3);
    // The run lives for the whole program and is freed through DeleteGeneralFilter.
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&host, 1, CreateFilter), DeleteGeneralFilter);

    auto* listBox = new ListBoxControl(KeyCGcs, QStringLiteral("Color system"), QStringLiteral("How dyes combine"));
    listBox->AddItem(ValueCGad, QStringLiteral("Additive"));
    listBox->AddItem(ValueCGsu, QStringLiteral("Subtractive"));
    auto* seed = new RandomSeedControl(KeyRndS);
    // SetValueWithKey gives each control its starting value directly, since no dialog pushes
    // values here.
    seed->SetValueWithKey(KeyRndS, 1234);
    auto* mixer = new ChannelMixerControl(KeyBWcm);
    mixer->SetValueWithKey(KeyBWcm, QStringLiteral("40 30 30 1"));
    auto* tint =
        new ColorControl(KeyBW1c, QStringLiteral("Shadow tone"), QStringLiteral("Colour of the shadows"), true);
    tint->SetValueWithKey(KeyBW1c, QStringLiteral("RGB: 180 120 60 "));
    auto* plain = new ColorControl(1, QStringLiteral("Matte colour"), QStringLiteral("Without eyedropper"), false);
    plain->SetValueWithKey(1, QStringLiteral("RGB: 40 90 200 "));
    auto* disabled = new ColorControl(2, QStringLiteral("Disabled colour"), QString(), false);
    disabled->setEnabled(false);

    // A red curve behind a bent master curve with tone values, its point (0.3, 0.22) selected.
    auto* toneCurve = new ToneCurveControl;
    toneCurve->SetValueWithKey(KeyCEre, QStringLiteral("RedCurve: 3 0 0 0 0 0 0 0.5 0.38 1 1"));
    // Point count 4, tone values 0.15, 0.25, 0.1 and -0.2, then the points (0, 0), (0.3, 0.22),
    // (0.7, 0.82) and (1, 1).
    toneCurve->SetValueWithKey(KeyCErg, QStringLiteral("RGBCurve: 4 0.15 0.25 0.1 -0.2 0 0 0.3 0.22 0.7 0.82 1 1"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Parameter controls"));
    auto* columns = new QHBoxLayout(&window);
    auto* left = new QVBoxLayout;
    left->addWidget(
        Group(QStringLiteral("Sliders"),
              {new IntSliderControl(KeyCGst, QStringLiteral("Grain strength"), QStringLiteral("Integer"), 0, 100),
               new IntSliderControl(KeyCFbo, QStringLiteral("Border"), QStringLiteral("Integer"), -100, 100),
               new DoubleSliderControl(KeyCFsa, QStringLiteral("Sharpen amount"), QStringLiteral("0 to 200"), 0, 200),
               new DoubleSliderControl(KeyCGsh, QStringLiteral("Grain size"), QStringLiteral("0.2 to 5"), 0.2, 5)}));
    left->addWidget(Group(
        QStringLiteral("Values"),
        {new CheckboxControl(KeyCGau, QStringLiteral("Auto grain"), QStringLiteral("Check box")), listBox, seed}));
    auto* right = new QVBoxLayout;
    right->addWidget(Group(QStringLiteral("Channel mixer"), {mixer}));
    right->addWidget(Group(QStringLiteral("Colours"), {tint, plain, disabled}));
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addWidget(Group(QStringLiteral("Tone curve"), {toneCurve}));
    window.resize(1160, 700);
    window.move(20, 20);
    window.show();
    // On the 260-pixel canvas, (78, 203) means input 78 / 260 = 0.3 and output (260 − 203) / 260 ≈
    // 0.22, which selects that point of the master curve.
    ClickChart(toneCurve->findChild<CurveCanvas*>(), QPoint(78, 203));

    const QStringList arguments = QApplication::arguments();
    // Index 0 is the program itself, so the option must come later and be followed by a file name.
    const qsizetype option = arguments.indexOf(QStringLiteral("--screenshot"));
    if (option > 0 && option + 1 < arguments.size()) {
        // The grab runs 800 ms after the event loop starts. It saves the whole primary screen,
        // then quits. The lambda reads arguments and option by reference; both live in main until
        // exec returns.
        QTimer::singleShot(800, &app, [&] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(arguments[option + 1]);
            QApplication::quit();
        });
    }
    // Without --screenshot, the window stays up until it is closed.
    return QApplication::exec();
}
