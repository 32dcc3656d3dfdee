/*
 * Builds a colour parameter from a label, a swatch and a menu button, and keeps the colour history
 * that every live colour control shares. Menu entries and the eyedropper end in Choose, which
 * shows the colour, reports it and asks for an undo step; a pick with the swatch's own picker is
 * reported by SwatchColorPicked. Only swatch and eyedropper picks enter the history. The
 * eyedropper runs as an application-wide event filter until the next mouse release.
 */
#include "controls/ColorControl.h"

#include "controls/ColorControlSwatch.h"
#include "controls/ColorHistory.h"
#include "controls/ScreenPixelAt.h"
#include "core/host/HostColor.h"
#include "core/host/IHostAdapter.h"
#include "filter/GeneralFilter.h"
#include "gui/QMColorConversion.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

// The history all colour controls share, held while one lives, and the count of live controls.
std::shared_ptr<ColorHistory> SharedHistory;
// Raised by each constructor and lowered by each destructor; at zero the history is dropped, which
// writes it to the settings store.
int LiveControls = 0;

// Writes a history still held when the application object ends.
void ReleaseSharedHistory()
{
    SharedHistory.reset();
}

void HoldSharedHistory()
{
    if (SharedHistory)
        return;
    SharedHistory = std::make_shared<ColorHistory>();
    // Removing first keeps a single registration when the history is made again after the last
    // control had dropped it.
    qRemovePostRoutine(ReleaseSharedHistory); // registered once per application object
    qAddPostRoutine(ReleaseSharedHistory);
}

using HostColorQuery = void (IHostAdapter::*)(int&, HostColor&);

// The current run's host, or none.
IHostAdapter* CurrentHost()
{
    return CurrentGeneralFilter ? CurrentGeneralFilter->GetHostAdapter() : nullptr;
}

// The host's answer to a colour query; unchanged without a host.
void ReadHostColor(IHostAdapter* host, HostColorQuery query, QMColor& colour)
{
    if (!host)
        return;
    HostColor answer;
    // The host starts from the current components and may change the model in place; four
    // components are copied back.
    std::copy(colour.components.begin(), colour.components.end(), answer.components);
    (host->*query)(colour.model, answer);
    std::copy(answer.components, answer.components + 4, colour.components.begin());
}

QMColor RgbColor(QRgb rgb)
{
    return QMColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

} // namespace

ColorControl::ColorControl(int key, const QString& label, const QString& toolTip, bool showEyedropper)
    : ColorControl(CurrentHost(), key, label, toolTip, showEyedropper)
{
}

ColorControl::ColorControl(IHostAdapter* host, int key, const QString& label, const QString& toolTip,
                           bool showEyedropper)
    : ParameterControl(key)
    , historyActions(ColorHistory::Size)
    , showEyedropper(showEyedropper)
{
    ++LiveControls;
    HoldSharedHistory();
    white = QMColor(255, 255, 255);
    black = QMColor(0, 0, 0);
    ReadHostColor(host, &IHostAdapter::GetForegroundColor, foreground);
    ReadHostColor(host, &IHostAdapter::GetBackgroundColor, background);
    setToolTip(toolTip);

    this->label = new QLabel(label);
    swatch = new ColorControlSwatch(host);
    connect(swatch, SIGNAL(ColorPicked(QMColor)), this, SLOT(SwatchColorPicked(QMColor)));

    menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("colorControlButton"));
    menuButton->setIcon(QIcon(QStringLiteral(":/icons/color_picker_menu_16_normal.png")));
    // Needs the shared history and the foreground and background read above, because it draws
    // their icons.
    BuildColorMenu();
    menuButton->setMenu(menu.get());
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton#colorControlButton {padding-left:9px;padding-right:11px;"
                                             "padding-top:3px;padding-bottom:3px;}"));

    auto* layout = new QHBoxLayout;
    layout->addWidget(this->label, 0);
    layout->addWidget(swatch, 0);
    layout->addWidget(menuButton, 0);
    layout->setAlignment(Qt::AlignLeft);
    setLayout(layout);

    // The eyedropper's release emits colorSelected, and this connection turns it into Choose.
    connect(this, SIGNAL(colorSelected(QRgb)), this, SLOT(EyeDropperColorSelected(QRgb)));
}

ColorControl::~ColorControl()
{
    // A control destroyed during a pick would otherwise leave the eyedropper cursor in place.
    if (eyedropperActive)
        QApplication::restoreOverrideCursor();
    if (--LiveControls == 0)
        SharedHistory.reset();
}

QMColor ColorControl::GetColor() const
{
    return swatch->Color();
}

QIcon ColorControl::MakeColorIcon(const QMColor& colour)
{
    // Black fills all 16 x 16, white covers (1, 1) to (14, 14) and the colour (2, 2) to (13, 13).
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect().adjusted(1, 1, -1, -1), Qt::white);
    painter.fillRect(pixmap.rect().adjusted(2, 2, -2, -2), ToQColor(colour));
    return QIcon(pixmap);
}

void ColorControl::BuildColorMenu()
{
    menu = std::make_unique<QMenu>();
    if (showEyedropper)
        menu->addAction(QIcon(QStringLiteral(":/icons/eyedropper_16_normal.png")), tr("Eyedropper"), this,
                        SLOT(EyedropperSelected()));
    menu->addSeparator();
    menu->addAction(MakeColorIcon(foreground), tr("Foreground Color"), this, SLOT(ForegroundSelected()));
    menu->addAction(MakeColorIcon(background), tr("Background Color"), this, SLOT(BackgroundSelected()));
    menu->addSeparator();
    menu->addAction(MakeColorIcon(black), tr("Black"), this, SLOT(BlackSelected()));
    menu->addAction(MakeColorIcon(white), tr("White"), this, SLOT(WhiteSelected()));
    menu->addSeparator();
    // Each history entry keeps its index in the action's data for ColorHistorySelected, and its
    // action in historyActions so AddToHistory can redraw its icon.
    for (int index = 0; index < ColorHistory::Size; ++index) {
        QAction* action = menu->addAction(MakeColorIcon(SharedHistory->Entry(index)), tr("History %1").arg(index), this,
                                          SLOT(ColorHistorySelected()));
        action->setData(index);
        historyActions[index] = action;
    }
}

void ColorControl::Choose(const QMColor& colour)
{
    swatch->SetColor(colour);
    emit ValueChanged(key, colour.ToText());
    emit AddUndoStep();
}

void ColorControl::ForegroundSelected()
{
    Choose(foreground);
}

void ColorControl::BackgroundSelected()
{
    Choose(background);
}

void ColorControl::WhiteSelected()
{
    Choose(white);
}

void ColorControl::BlackSelected()
{
    Choose(black);
}

void ColorControl::ColorHistorySelected()
{
    // sender() is the triggered history action; called any other way the cast yields null and
    // nothing happens.
    auto* action = qobject_cast<QAction*>(sender());
    if (action)
        Choose(SharedHistory->Entry(action->data().toInt()));
}

void ColorControl::SwatchColorPicked(const QMColor& c)
{
    // The swatch already shows the picked colour, so only the report, the undo step and the
    // history remain.
    emit ValueChanged(key, c.ToText());
    emit AddUndoStep();
    AddToHistory(c);
}

void ColorControl::AddToHistory(const QMColor& colour)
{
    SharedHistory->Add(colour);
    // Add moves every entry one place, so each of the six icons is redrawn.
    for (int index = 0; index < ColorHistory::Size; ++index)
        historyActions[index]->setIcon(MakeColorIcon(SharedHistory->Entry(index)));
}

void ColorControl::EyedropperSelected()
{
    eyedropperActive = true;
    // Installed on the application, so every object's events pass through eventFilter until the
    // release removes it.
    qApp->installEventFilter(this);
    // The hot spot (0, 15) is the bottom left pixel of the 16-pixel image.
    QApplication::setOverrideCursor(QCursor(QPixmap(QStringLiteral(":/icons/eyedropper_16_normal.png")), 0, 15));
}

bool ColorControl::eventFilter(QObject* watched, QEvent* event)
{
    if (!eyedropperActive)
        return ParameterControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return true;
    case QEvent::MouseMove:
        swatch->SetColor(RgbColor(ScreenPixelAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())));
        return true;
    case QEvent::MouseButtonRelease: {
        // The filter is removed and the flag cleared before colorSelected is emitted, so Choose
        // runs with the pick already ended.
        qApp->removeEventFilter(this);
        eyedropperActive = false;
        const QRgb picked = ScreenPixelAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        emit colorSelected(picked);
        AddToHistory(RgbColor(picked));
        QApplication::restoreOverrideCursor();
        return true;
    }
    default:
        return false;
    }
}

void ColorControl::EyeDropperColorSelected(QRgb color)
{
    Choose(RgbColor(color));
}

void ColorControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    QMColor colour;
    // Nothing is emitted, so loading a value neither reports it back nor asks for an undo step.
    colour.FromText(val.toString());
    swatch->SetColor(colour);
}
