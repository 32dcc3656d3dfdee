// Where each film's dialog opens on the two offscreen screens of the tests ("A" 1024 x 768 at
// (0, 0), "B" 800 x 500 at (1024, 0)) and that all of every tab can be reached there.
#include "tests/pages/PageFixture.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <ostream>
#include <string>

inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace {

struct Film
{
    const char* name;
    int type;
    bool stripTab;
};

const Film Films[] = {
    {"Color Film", ColorFilmType, false},
    {"Color Film with strips", ColorFilmType, true},
    {"Black and White", BlackAndWhiteType, false},
};

std::string Name(const QWidget* widget)
{
    return std::string(widget->metaObject()->className()) + " '" + widget->objectName().toStdString() + "'";
}

// Stores the present screens and a geometry of 900 x 600 at (1100, 50), which overlaps the right
// edge of screen B, as a dialog closed there would have stored them.
void StoreGeometryOverTheEdgeOfB()
{
    QByteArray screens;
    QDataStream stream(&screens, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_6);
    stream << qint32(QGuiApplication::screens().size());
    for (const QScreen* screen : QGuiApplication::screens())
        stream << screen->availableGeometry();
    QWidget closed;
    closed.setGeometry(1100, 50, 900, 600);
    QSettings().setValue("FilterDialog/screens", screens);
    QSettings().setValue("FilterDialog/geometry", closed.saveGeometry());
}

class DialogPlace : public PageTest
{
protected:
    void ShowFilm(const Film& film)
    {
        Open(film.type, film.stripTab);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // OK and Cancel lie whole inside the dialog and are shown.
    void ExpectButtonsShown()
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() != "OK" && button->text() != "Cancel")
                continue;
            EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
            EXPECT_TRUE(dialog->rect().contains(QRect(button->mapTo(dialog.get(), QPoint()), button->size())))
                << button->text().toStdString();
        }
    }

    // Every widget of every filter tab that is not higher than the tab can be scrolled into view
    // whole, and no page is narrower than its contents.
    void ExpectEveryTabReachable()
    {
        for (int i = 1; i < Tabs()->count(); ++i) {
            SCOPED_TRACE(Tabs()->tabText(i).toStdString());
            Tabs()->setCurrentIndex(i);
            QCoreApplication::processEvents();
            auto* area = qobject_cast<QScrollArea*>(Tabs()->widget(i));
            ASSERT_NE(area, nullptr);
            QWidget* page = area->widget();
            EXPECT_GE(page->width(), page->minimumSizeHint().width());
            const QRect viewport = area->viewport()->rect();
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                if (!widget->isVisibleTo(page) || widget->isWindow() || widget->height() > viewport.height())
                    continue;
                area->ensureWidgetVisible(widget, 0, 0);
                const QRect shown(widget->mapTo(area->viewport(), QPoint()), widget->size());
                EXPECT_TRUE(viewport.contains(shown)) << Name(widget);
            }
        }
    }
};

TEST_F(DialogPlace, WithNothingStoredEachFilmOpensAt800By600At100WithAllOfEveryTabReachable)
{
    for (const Film& film : Films) {
        SCOPED_TRACE(film.name);
        ShowFilm(film);
        EXPECT_EQ(dialog->size(), QSize(800, 600));
        EXPECT_EQ(dialog->pos(), QPoint(100, 100));
        // It would fit the smaller screen as well.
        EXPECT_LE(dialog->minimumSizeHint().width(), 800);
        EXPECT_LE(dialog->minimumSizeHint().height(), 500);
        ExpectButtonsShown();
        ExpectEveryTabReachable();
    }
}

TEST_F(DialogPlace, AStoredGeometryOverTheScreensEdgeGoesToItsTopLeftShrunkWithAllOfEveryTabReachable)
{
    for (const Film& film : Films) {
        SCOPED_TRACE(film.name);
        StoreGeometryOverTheEdgeOfB();
        ShowFilm(film);
        const QRect available = dialog->screen()->availableGeometry();
        EXPECT_EQ(available, QRect(1024, 0, 800, 500));
        EXPECT_EQ(dialog->frameGeometry(), available);
        ExpectButtonsShown();
        ExpectEveryTabReachable();
    }
}

} // namespace
