// The program in-process with its real filter dialog, offscreen: values set through the widgets,
// the batch commands, and every saved file compared with its original rendered through the batch
// path with the map the dialog stored for it.
#include "app/ApplicationMain.h"
#include "app/StandaloneHostApplication.h"
#include "app/Velarix3MainWindow.h"
#include "controls/CurveCanvas.h"
#include "core/parameters/MetaKeys.h"
#include "dialog/FilterDialog.h"
#include "engine/filters/BlackAndWhite.h"
#include "engine/filters/ColorFilm.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "filter/SettingWriter.h"
#include "filter/VelarixFilter.h"
#include "library/SettingsTreeWidget.h"
#include "preview/Preview.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/pages/ShownValues.h"
#include "tests/support/DesktopDataFolders.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using velarix::test::HomeFile;

constexpr int BlackAndWhiteType = 0;
constexpr int ColorFilmType = 1;
constexpr int Seed = 321;
constexpr int WaitMilliseconds = 30000;

StandaloneHostAdapter& ProgramHost()
{
    return static_cast<StandaloneHostApplication*>(QCoreApplication::instance())->HostAdapter();
}

// The seed of the grain in the 8-bit and 16-bit pipelines of the current run's filter.
void FixSeed(int filterType)
{
    Filter* filter = CurrentGeneralFilter->GetFilter().get();
    if (filterType == ColorFilmType) {
        static_cast<ColorFilm*>(filter)->ColorFilmPipeline8Bit().SetSeedValueForTesting(Seed);
        static_cast<ColorFilm*>(filter)->ColorFilmPipeline16Bit().SetSeedValueForTesting(Seed);
    } else {
        static_cast<BlackAndWhite*>(filter)->BlackAndWhitePipeline8Bit().SetSeedValueForTesting(Seed);
        static_cast<BlackAndWhite*>(filter)->BlackAndWhitePipeline16Bit().SetSeedValueForTesting(Seed);
    }
}

// A user at the filter dialog: finds the controls by key, works their widgets with mouse and
// keyboard and waits for the full-resolution preview.
class DialogUser
{
public:
    explicit DialogUser(FilterDialog* dialog)
        : dialog(dialog)
    {
        QObject::connect(&dialog->Scene()->Renderer(), &TileRenderer::FullResCompleted, [this] { ++fullPasses; });
    }

    ParameterControl* Control(int key) { return dialog->ControlForKey(key); }

    void ShowTab(const QString& title)
    {
        auto* tabs = dialog->findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }

    void TypeInto(QAbstractSpinBox* field, const char* text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void TypeInto(int key, const char* text) { TypeInto(Control(key)->findChild<QAbstractSpinBox*>(), text); }

    // Drags the slider's handle a quarter of the groove to the right; the value it then shows.
    int DragSlider(int key)
    {
        auto* slider = Control(key)->findChild<QSlider*>();
        QStyleOptionSlider options;
        options.initFrom(slider);
        options.orientation = slider->orientation();
        options.minimum = slider->minimum();
        options.maximum = slider->maximum();
        options.sliderPosition = slider->sliderPosition();
        options.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderHandle, slider);
        const QPoint from = handle.center();
        const QPoint to = from + QPoint(slider->width() / 4, 0);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(slider, from + (to - from) * step / 4);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
        return slider->value();
    }

    void Click(int key) { Control(key)->findChild<QCheckBox*>()->click(); }

    void ChooseNextListEntry(int key) { QTest::keyClick(Control(key)->findChild<QComboBox*>(), Qt::Key_Down); }

    void ChooseColorEntry(int key, const QString& entry)
    {
        auto* button = Control(key)->findChild<QToolButton*>(QStringLiteral("colorControlButton"));
        for (QAction* action : button->menu()->actions())
            if (action->text() == entry)
                action->trigger();
    }

    // Clicks into the empty upper left of the curve chart, which adds a point there.
    void AddCurvePoint()
    {
        auto* canvas = Control(KeyCErg)->findChild<CurveCanvas*>();
        const QPoint at(canvas->width() / 3, canvas->height() / 4);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Waits for the full-resolution preview of the latest change.
    bool WaitForFullResolution()
    {
        const int before = fullPasses;
        return QTest::qWaitFor([&] { return fullPasses > before; }, WaitMilliseconds);
    }

    void Press(const QString& buttonText)
    {
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == buttonText && button->isVisible()) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    }

    FilterDialog* dialog;
    int fullPasses = 0;
};

// What the dialog's user does on one image: sets values through the widgets and answers the keys
// and values it set.
using Gestures = std::function<std::vector<std::pair<int, QVariant>>(DialogUser&)>;

// One step of the script: the gestures on the current image and the button pressed after them.
struct Step
{
    Gestures gestures;
    QString button;
};

class FilterPagesRun : public ::testing::Test
{
protected:
    // The settings store starts empty and is left so: the dialog's last used look stays with its test.
    FilterPagesRun() { QSettings().clear(); }
    ~FilterPagesRun() override { QSettings().clear(); }

    // Writes the files with patterns of their own; copies stay under originals/.
    QStringList WriteFiles(const std::vector<int>& bits)
    {
        QDir(velarix::test::TestHome()).mkpath("originals");
        QStringList paths;
        for (size_t i = 0; i < bits.size(); ++i) {
            const QString name = QStringLiteral("%1-%2.tif").arg(i).arg(bits[i]);
            const int b = bits[i];
            const int shift = int(i) * 13;
            WriteRgbTiff(HomeFile(name), 48 + shift, 36, b, [b, shift](int x, int y, int c) {
                const int value = (x * 29 + y * 47 + c * 83 + shift) % 256;
                return uint16_t(b == 8 ? value : value * 257 + (x + y) % 200);
            });
            QFile::remove(HomeFile("originals/" + name));
            QFile::copy(HomeFile(name), HomeFile("originals/" + name));
            paths << HomeFile(name);
        }
        return paths;
    }

    // Runs the program on the files, presses the filter's button and plays the steps in its
    // dialog; the maps stored for the images once the dialog has closed.
    QList<ParameterMap> RunProgram(const QStringList& paths, int filterType, const std::vector<Step>& steps)
    {
        RunProgramWith(paths, filterType, [this, filterType, steps] { PlayInDialog(filterType, steps); });
        return storedMaps;
    }

    // Runs the program on the files, presses the filter's button and runs the script inside the
    // event loop of its dialog.
    void RunProgramWith(const QStringList& paths, int filterType, std::function<void()> inDialog)
    {
        script = std::move(inDialog);
        started = false;
        pressButton = [filterType] {
            // The window's state machine has entered its first state once Cancel is hidden.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<Velarix3MainWindow*>(widget))
                    for (auto* button : window->findChildren<QPushButton*>())
                        if (button->text() == "Cancel" && button->isHidden())
                            return filterType == ColorFilmType ? window->ColorFilmButton()
                                                               : window->BlackAndWhiteButton();
            return static_cast<QPushButton*>(nullptr);
        };
        std::vector<QByteArray> arguments {"quillmark-velarix3"};
        for (const QString& path : paths)
            arguments.push_back(QFile::encodeName(path));
        std::vector<char*> argv;
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = int(arguments.size());
        current = this;
        qAddPreRoutine(StartScript);
        UseFilterDialogs();
        EXPECT_EQ(RunApplication(argc, argv.data()), 0);
        current = nullptr;
    }

    // Qt keeps its pre-routines for every later application object; this one acts only for the
    // program that RunProgram starts.
    static void StartScript()
    {
        if (!current || current->started)
            return;
        current->started = true;
        QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
        QTimer::singleShot(0, PressWhenReady);
    }

    static void PressWhenReady()
    {
        QPushButton* button = current->pressButton();
        if (!button) {
            QTimer::singleShot(10, PressWhenReady);
            return;
        }
        // Runs inside the dialog's own event loop.
        QTimer::singleShot(0, [] { current->script(); });
        button->click();
    }

    // The filter dialog once it shows; none, said as a failure, when it does not.
    static FilterDialog* ShownDialog()
    {
        FilterDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<FilterDialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            },
            WaitMilliseconds);
        if (!shown)
            ADD_FAILURE() << "the filter dialog did not open";
        return shown ? dialog : nullptr;
    }

    void PlayInDialog(int filterType, const std::vector<Step>& steps)
    {
        FilterDialog* dialog = ShownDialog();
        if (!dialog)
            return;
        FixSeed(filterType);
        DialogUser user(dialog);
        ParameterMap expected = CurrentGeneralFilter->GetParameterMap();
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            for (const auto& [key, value] : steps[i].gestures(user)) {
                EXPECT_NE(value, expected.value(key)) << "a gesture left its value unchanged";
                expected[key] = value;
            }
            EXPECT_TRUE(user.WaitForFullResolution());
            const int image = ProgramHost().GetImageIndex();
            user.Press(steps[i].button);
            const ParameterMap stored = ProgramHost().Records().at(image).parameters;
            ExpectSameFilterValues(stored, expected);
            if (i + 1 < steps.size() && !dialog->isVisible())
                ADD_FAILURE() << "the dialog closed early";
        }
        for (const ImageRecord& record : ProgramHost().Records())
            storedMaps << record.parameters;
    }

    // The stored map holds exactly the expected values under every filter key.
    static void ExpectSameFilterValues(const ParameterMap& stored, const ParameterMap& expected)
    {
        for (int key : expected.keys()) {
            if (key == KeySEmo || key == KeySEna || key == KeySEca || key == KeySEde)
                continue;
            EXPECT_EQ(stored.value(key), expected.value(key))
                << std::string {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
        }
    }

    // Each saved file equals its original rendered alone through the batch path with its map.
    void ExpectRenderedAsStored(const QStringList& paths, int filterType, const QList<ParameterMap>& maps)
    {
        ASSERT_EQ(maps.size(), paths.size());
        int argc = 1;
        char name[] = "reference";
        char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QDir(velarix::test::TestHome()).mkpath("reference");
        QStringList references;
        for (const QString& path : paths) {
            const QString fileName = QFileInfo(path).fileName();
            references << HomeFile("reference/" + fileName);
            QFile::remove(references.last());
            QFile::copy(HomeFile("originals/" + fileName), references.last());
        }
        StandaloneHostAdapter host;
        host.SetFiles(references);
        for (int i = 0; i < maps.size(); ++i) {
            ASSERT_TRUE(host.LoadImageAt(i, false));
            host.SetImageParameters(maps[i]);
        }
        std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&host, filterType), DeleteGeneralFilter);
        FixSeed(filterType);
        EXPECT_EQ(host.ProcessAllImages(run.get()), QMResult::Done);
        EXPECT_EQ(host.Log(), "");
        for (int i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i].toStdString());
            const QByteArray saved = DecodedPixels(paths[i]);
            EXPECT_NE(saved, DecodedPixels(HomeFile("originals/" + QFileInfo(paths[i]).fileName())));
            EXPECT_TRUE(saved == DecodedPixels(references[i]));
        }
    }

    RecordingPrompts prompts;
    std::function<void()> script;
    std::function<QPushButton*()> pressButton;
    QList<ParameterMap> storedMaps;
    bool started = false;
    static inline FilterPagesRun* current = nullptr;
};

// Every kind of widget on the Color Film page: typed numbers, a dragged slider, a check box, a list
// entry, a colour from the colour menu and a point added to the tone curve.
std::vector<std::pair<int, QVariant>> ColorFilmGestures(DialogUser& user)
{
    user.ShowTab("Color");
    user.TypeInto(KeyCFwa, "35");
    user.TypeInto(KeyCFfd, "50");
    const int saturation = user.DragSlider(KeyCFsb);
    user.Click(KeyCFpb);
    user.ChooseColorEntry(KeyCFfc, "White");
    user.ShowTab("Grain");
    user.TypeInto(KeyCGst, "40");
    user.ChooseNextListEntry(KeyCGff);
    user.ShowTab("Tone");
    user.AddCurvePoint();
    return {
        {KeyCFwa, 35},
        {KeyCFfd, 50},
        {KeyCFsb, saturation},
        {KeyCFpb, false},
        {KeyCFfc, QStringLiteral("RGB: 255 255 255 ")},
        {KeyCGst, 40.0},
        {KeyCGff, FourCharCode("fiF2")},
        {KeyCErg, ShownValue(user.Control(KeyCErg), KeyCErg)},
    };
}

std::vector<std::pair<int, QVariant>> BlackAndWhiteGestures(DialogUser& user)
{
    user.ShowTab("Color");
    user.TypeInto(MixerField(user.Control(KeyBWcm), "red"), "60");
    user.TypeInto(KeyBW1s, "45");
    user.ChooseColorEntry(KeyBW1c, "Black");
    const int position = user.DragSlider(KeyBW1p);
    user.ShowTab("IR");
    user.TypeInto(KeyIRho, "30");
    user.ShowTab("Grain");
    user.TypeInto(KeyCGst, "25");
    user.Click(KeyCGau);
    user.ShowTab("Tone");
    user.AddCurvePoint();
    return {
        {KeyBWcm, QStringLiteral("60 20 20 1")},
        {KeyBW1s, 45},
        {KeyBW1c, QStringLiteral("RGB: 0 0 0 ")},
        {KeyBW1p, position},
        {KeyIRho, 30},
        {KeyCGst, 25.0},
        {KeyCGau, false},
        {KeyCErg, ShownValue(user.Control(KeyCErg), KeyCErg)},
    };
}

std::vector<std::pair<int, QVariant>> CoolerVignette(DialogUser& user)
{
    user.ShowTab("Age");
    user.TypeInto(KeyVXva, "-40");
    return {{KeyVXva, -40}};
}

TEST_F(FilterPagesRun, ColorFilmApplyAndNextThenApplyAndDone)
{
    const QStringList paths = WriteFiles({8, 16});
    const QList<ParameterMap> maps =
        RunProgram(paths, ColorFilmType, {{ColorFilmGestures, "Apply && Next"}, {CoolerVignette, "Apply && Done"}});
    ExpectRenderedAsStored(paths, ColorFilmType, maps);
    EXPECT_TRUE(prompts.events.isEmpty()) << prompts.events.join('\n').toStdString();
}

TEST_F(FilterPagesRun, ColorFilmApplyToRestFromTheFirstOfThree)
{
    const QStringList paths = WriteFiles({16, 8, 8});
    const QList<ParameterMap> maps = RunProgram(paths, ColorFilmType, {{ColorFilmGestures, "Apply to Rest"}});
    ASSERT_EQ(maps.size(), 3);
    EXPECT_EQ(maps[1], maps[0]);
    EXPECT_EQ(maps[2], maps[0]);
    ExpectRenderedAsStored(paths, ColorFilmType, maps);
}

TEST_F(FilterPagesRun, BlackAndWhiteApplyAndNextThenApplyAndDone)
{
    const QStringList paths = WriteFiles({16, 8});
    const QList<ParameterMap> maps = RunProgram(
        paths, BlackAndWhiteType, {{BlackAndWhiteGestures, "Apply && Next"}, {CoolerVignette, "Apply && Done"}});
    ExpectRenderedAsStored(paths, BlackAndWhiteType, maps);
}

// Receives the addresses the program hands to the desktop's opener, answering that each was opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }

    QStringList opened;

public slots:
    void Open(const QUrl& address) { opened << address.toString(); }
};

// The tree's settings as "Category/Name" in the order shown.
QStringList Listing(const QTreeWidget& tree)
{
    QStringList settings;
    for (int top = 0; top < tree.topLevelItemCount(); ++top) {
        const QTreeWidgetItem* item = tree.topLevelItem(top);
        for (int child = 0; child < item->childCount(); ++child)
            settings << item->text(0) + '/' + item->child(child)->text(0);
        if (item->childCount() == 0)
            settings << item->text(0);
    }
    return settings;
}

// Clicks the setting's line in the tree, its category opened first.
void ClickSetting(QTreeWidget& tree, const QString& name)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    tree.expandAll();
    tree.scrollToItem(found.first());
    const QRect line = tree.visualItemRect(found.first());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
}

// The program on a desktop whose list of data folders starts with folders of its own (GNOME's, or
// flatpak's exports): the Settings tab lists the factory settings of the first entry that holds the
// product folder and a click applies one, and Help hands that entry's manual to the desktop's
// opener; with no entry holding it, nothing is listed and Help's warning names the manual in the
// first entry.
TEST_F(FilterPagesRun, FactorySettingsAndManualComeFromTheFirstDataFolderThatHoldsTheProductFolder)
{
    for (const velarix::test::DesktopDataFolders& desktop :
         velarix::test::DesktopDataFolderCases(HomeFile("desktop-lists"))) {
        SCOPED_TRACE(desktop.name);
        const QString product = desktop.Prepare();
        const QString manual = product + "/Velarix 3 Manual.pdf";
        if (!product.isEmpty()) {
            ParameterMap dusk;
            dusk.insert(KeySEls, QVariantMap {{"en_US", "Dusk"}});
            dusk.insert(KeySElc, QVariantMap {{"en_US", "Street"}});
            dusk.insert(KeyCFsb, 37);
            ASSERT_TRUE(QDir().mkpath(product + "/ColorFilm"));
            ASSERT_TRUE(WriteSettingFile(product + "/ColorFilm/Street__Dusk.f1s", dusk, "ColorFilm"));
            QFile file(manual);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const velarix::test::ScopedVariable dirs("XDG_DATA_DIRS", desktop.list);
        prompts.events.clear();
        QStringList listed;
        QVariant applied;
        QStringList opened;

        RunProgramWith(WriteFiles({8}), ColorFilmType, [&] {
            FilterDialog* dialog = ShownDialog();
            if (!dialog)
                return;
            DialogUser user(dialog);
            user.ShowTab("Settings");
            if (!FactorySettingsTree || !FactorySettingsTree->isVisible()) {
                ADD_FAILURE() << "no factory tree shown";
            } else {
                listed = Listing(*FactorySettingsTree);
                ClickSetting(*FactorySettingsTree, "Dusk");
                applied = CurrentGeneralFilter->GetParameterMap().value(KeyCFsb);
            }
            UrlCatcher catcher;
            for (QAction* action : dialog->findChildren<QAction*>()) {
                if (action->text() == "Filter Help...") {
                    action->trigger();
                    break;
                }
            }
            opened = catcher.opened;
            user.Press("OK");
        });

        if (product.isEmpty()) {
            EXPECT_EQ(listed, QStringList());
            EXPECT_EQ(opened, QStringList());
            EXPECT_EQ(prompts.events, QStringList({"warning: Velarix 3 | Unable to open '" + desktop.first +
                                                   "/Quillmark/Velarix 3/Velarix 3 Manual.pdf'."}));
        } else {
            EXPECT_EQ(listed, QStringList({"Street/Dusk"}));
            EXPECT_EQ(applied, QVariant(37));
            EXPECT_EQ(opened, QStringList({QUrl::fromLocalFile(manual).toString()}));
            EXPECT_EQ(prompts.events, QStringList());
        }
    }
}

} // namespace

#include "FilterPagesRunTest.moc"
