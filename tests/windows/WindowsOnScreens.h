#pragma once

// The two offscreen screens of the tests ("A" 1024 x 768 and, to its right, "B" 800 x 500 logical
// pixels; tests_windows_scaled has two device pixels to one) and what a window on them must satisfy.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

using Inspect = std::function<void(QWidget&)>;

inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}

// The screen of the name.
inline QScreen& Screen(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return *screen;
    throw std::runtime_error(std::string("no screen ") + name);
}

// The screens by their names, for the tables of the tests.
inline const char* const ScreenNames[] = {"A", "B"};

// A plain window in the middle of the screen's available area, which owns the dialogs of a test.
class OwnerWindow : public QWidget
{
public:
    explicit OwnerWindow(QScreen& screen)
    {
        resize(300, 200);
        move(screen.availableGeometry().center() - QPoint(150, 100));
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
};

// Whether the button lies whole within the window and, inside a scroll area, within the area's
// viewport once the area has scrolled to it.
inline bool Reachable(QPushButton& button, QWidget& window)
{
    QWidget* shownIn = &window;
    for (QWidget* above = button.parentWidget(); above && above != &window; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above)) {
            area->ensureWidgetVisible(&button, 0, 0);
            shownIn = area->viewport();
            break;
        }
    }
    const QRect placed(button.mapTo(&window, QPoint()), button.size());
    const QRect view(shownIn->mapTo(&window, QPoint()), shownIn->size());
    return window.rect().contains(placed) && view.contains(placed);
}

// The window is on the screen, lies with its frame within the screen's available area, and every
// push button it shows can be reached.
inline void ExpectWithinWithButtonsReachable(QWidget& window, QScreen& screen)
{
    EXPECT_EQ(window.screen()->name().toStdString(), screen.name().toStdString());
    EXPECT_TRUE(screen.availableGeometry().contains(window.frameGeometry()))
        << testing::PrintToString(window.frameGeometry()) << " on "
        << testing::PrintToString(screen.availableGeometry());
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&window)) {
            EXPECT_TRUE(Reachable(*button, window)) << button->text().toStdString();
        }
    }
}

// Runs open, which shows a dialog modally, hands the dialog to inspect once it is exposed and then
// rejects it, which ends open.
inline void InspectModal(const std::function<void()>& open, const Inspect& inspect)
{
    bool inspected = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        poll.stop();
        inspect(*dialog);
        inspected = true;
        dialog->reject();
    });
    poll.start(1);
    open();
    EXPECT_TRUE(inspected);
}
