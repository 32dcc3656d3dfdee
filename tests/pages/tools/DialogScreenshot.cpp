// Test-only program: opens the filter dialog of each film (Color Film without and with the Strips
// tab, then Black and White) with the program's settings library and a photo on the X display,
// with an empty settings store, prints the widths its layout is made of, and saves a screenshot of
// the screen for every tab, scrolled from the top of the tab to its end, and of the toolbar's
// overflow menu.
//   xvfb-run -a build/release/tests/dialog-screenshot PHOTO OUTPUT_FOLDER
#include "app/BaseGraphicsApplication.h"
#include "app/StandaloneHostAdapter.h"
#include "dialog/FilterDialog.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "library/VelarixSettingsLibrary.h"
#include "pages/CreateFilterDialog.h"
#include "tests/support/tools/PreviewShots.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

QString Size(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The widths the dialog's minimum is made of: the control tabs, their widest page, the right column.
void PrintWidths(FilterDialog& dialog, QTabWidget& tabs)
{
    auto* main = static_cast<QBoxLayout*>(dialog.layout());
    const QMargins margins = main->contentsMargins();
    std::printf("screen %s, dialog %d,%d %s, minimum %s\n", qPrintable(Size(dialog.screen()->availableSize())),
                dialog.x(), dialog.y(), qPrintable(Size(dialog.size())), qPrintable(Size(dialog.minimumSizeHint())));
    std::printf("  margins %d + %d, spacing %d, control tabs %s (minimum %s), right column minimum %s\n",
                margins.left(), margins.right(), main->spacing(), qPrintable(Size(tabs.sizeHint())),
                qPrintable(Size(tabs.minimumSizeHint())), qPrintable(Size(main->itemAt(1)->minimumSize())));
    for (int i = 0; i < tabs.count(); ++i)
        std::printf("  tab %-8s size hint %s, minimum %s\n", qPrintable(tabs.tabText(i)),
                    qPrintable(Size(tabs.widget(i)->sizeHint())), qPrintable(Size(tabs.widget(i)->minimumSizeHint())));
    auto* topBar = main->itemAt(1)->layout()->itemAt(0)->layout();
    for (int i = 0; i < topBar->count(); ++i)
        std::printf("  top bar item %d minimum %s\n", i, qPrintable(Size(topBar->itemAt(i)->minimumSize())));
    if (auto* toolBar = dialog.findChild<QToolBar*>())
        std::printf("  toolbar %s\n", qPrintable(Size(toolBar->sizeHint())));
}

// Screenshots of each tab from its top to its end, a page of the scroll area at a time.
bool SaveTabs(FilterDialog& dialog, QTabWidget& tabs, const QString& prefix)
{
    bool saved = true;
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        auto* area = qobject_cast<QScrollArea*>(tabs.widget(i));
        QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
        if (bar)
            bar->setValue(0);
        for (int part = 0;; ++part) {
            ProcessEventsFor(300);
            const QString name = QStringLiteral("%1-%2-%3.png").arg(prefix).arg(i).arg(tabs.tabText(i).toLower());
            saved =
                SaveScreen(dialog, part == 0 ? name : name.chopped(4) + QStringLiteral("-%1.png").arg(part)) && saved;
            if (!bar || bar->value() >= bar->maximum())
                break;
            bar->setValue(bar->value() + bar->pageStep());
        }
    }
    return saved;
}

// The toolbar's overflow menu, opened from its button while the toolbar is too narrow for its items.
bool SaveOverflowMenu(FilterDialog& dialog, const QString& path)
{
    auto* button = dialog.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (!button || !button->isVisible())
        return true;
    bool saved = false;
    QTimer::singleShot(600, &dialog, [&] {
        saved = SaveScreen(dialog, path);
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    button->click();
    ProcessEventsFor(800);
    return saved;
}

// One dialog: the film, with or without the Strips tab, from an empty settings store.
bool ShowFilm(StandaloneHostAdapter& adapter, int filterType, bool stripTab, const QString& prefix)
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("FilterDialog/ColorFilm/Show Strip Tab"), stripTab);
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&adapter, filterType, CreateFilter), DeleteGeneralFilter);
    std::shared_ptr<FilterDialog> dialog = CreateFilterDialog(nullptr, filterType);
    dialog->SetupDialog();
    dialog->show();
    ProcessEventsFor(1500);
    auto* tabs = dialog->findChild<QTabWidget*>();
    std::printf("%s\n", qPrintable(prefix));
    PrintWidths(*dialog, *tabs);
    const bool saved = SaveTabs(*dialog, *tabs, prefix) && SaveOverflowMenu(*dialog, prefix + "-overflow.png");
    dialog->reject();
    QSettings().clear();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    BaseGraphicsApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PHOTO OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);
    VelarixSettingsLibrary library(BaseGraphicsApplication::ProductNumber(), BaseGraphicsApplication::ProductVersion(),
                                   BaseGraphicsApplication::LegalNoticeText());
    SetSettingsLibrary(&library);
    StandaloneHostAdapter adapter;
    adapter.SetFiles({QString::fromLocal8Bit(argv[1])});
    if (!adapter.LoadImageAt(0, true))
        return 1;
    const bool saved = ShowFilm(adapter, 1, false, output + "/colorfilm") &&
                       ShowFilm(adapter, 1, true, output + "/colorfilm-strips") &&
                       ShowFilm(adapter, 0, false, output + "/blackandwhite");
    SetSettingsLibrary(nullptr);
    return saved ? 0 : 1;
}
