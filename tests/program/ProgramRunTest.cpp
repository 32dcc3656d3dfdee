// The whole program in-process: its application objects and main window, files given on the
// command line, the Color Film button pressed and the filter dialog accepted.
#include "app/ApplicationMain.h"
#include "app/StandaloneHostApplication.h"
#include "app/Velarix3MainWindow.h"
#include "dialog/FilterDialog.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/FilterDialogFactory.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using velarix::test::HomeFile;

constexpr int TimedOut = 99;

// The main window once its state machine has entered its first state, which hides Cancel.
Velarix3MainWindow* ReadyMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Velarix3MainWindow*>(widget))
            for (auto* button : window->findChildren<QPushButton*>())
                if (button->text() == "Cancel" && button->isHidden())
                    return window;
    return nullptr;
}

void PressColorFilmWhenReady()
{
    if (Velarix3MainWindow* window = ReadyMainWindow())
        window->ColorFilmButton()->click();
    else
        QTimer::singleShot(10, PressColorFilmWhenReady);
}

// Once the program's event loop runs, presses the Color Film button of its main window; ends the
// loop should the program never end by itself.
void PressColorFilmOnceRunning()
{
    QTimer::singleShot(0, PressColorFilmWhenReady);
    QTimer::singleShot(60000, [] { QCoreApplication::exit(TimedOut); });
}

// Every program started in this process has its Color Film button pressed.
void PressColorFilmInEveryRun()
{
    static const bool registered = (qAddPreRoutine(PressColorFilmOnceRunning), true);
    (void)registered;
}

void PressOkWhenTheDialogShows()
{
    if (auto* dialog = qobject_cast<FilterDialog*>(QApplication::activeModalWidget()))
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK")
                return button->click();
    QTimer::singleShot(10, PressOkWhenTheDialogShows);
}

// The program's arguments as main receives them.
struct Arguments
{
    explicit Arguments(const QStringList& paths)
    {
        for (const QString& path : paths)
            arguments.push_back(QFile::encodeName(path));
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        argc = int(arguments.size());
    }
    std::vector<QByteArray> arguments {"quillmark-velarix3"};
    std::vector<char*> argv;
    int argc = 0;
};

TEST(ProgramRun, EveryGivenFileIsProcessedAndTheProgramEnds)
{
    const QStringList paths {HomeFile("a.tif"), HomeFile("b.tif"), HomeFile("c.jpg")};
    WriteRgbTiff(paths[0], 21, 13, 8, [](int x, int y, int c) { return uint16_t((x * 11 + y * 7 + c * 40) % 256); });
    WriteRgbTiff(paths[1], 17, 19, 16, [](int x, int y, int c) { return uint16_t(x * 3001 + y * 1409 + c * 9000); });
    WriteRgbJpeg(paths[2], 24, 16);
    QList<QByteArray> before;
    for (const QString& path : paths) {
        AddSampleMetadata(path);
        before << DecodedPixels(path);
    }
    RecordingPrompts prompts;
    // The dialog stores a warm look with the first image; the others keep it in force.
    ScriptedDialogs dialogs([] {
        ParameterMap look;
        look[KeyCFwa] = 30;
        look[KeyCFsb] = 20;
        static_cast<StandaloneHostApplication*>(QCoreApplication::instance())->HostAdapter().SetImageParameters(look);
        return 1;
    });
    Arguments arguments(paths);
    PressColorFilmInEveryRun();

    EXPECT_EQ(RunApplication(arguments.argc, arguments.argv.data()), 0);

    EXPECT_EQ(dialogs.made, 1);
    EXPECT_EQ(dialogs.lastFilterType, 1);
    EXPECT_TRUE(prompts.events.isEmpty()) << prompts.events.join('\n').toStdString();
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        EXPECT_EQ(MetadataValue(paths[i], "Xmp.xmp.CreatorTool"), "Quillmark Velarix 3");
        EXPECT_EQ(MetadataValue(paths[i], "Exif.Image.Artist"), "Ada Field");
        EXPECT_NE(DecodedPixels(paths[i]), before[i]);
    }
}

TEST(ProgramRun, OkInTheFilterDialogRewritesTheFileWithTheNeutralLookAndItsPixels)
{
    const QString path = HomeFile("neutral.tif");
    WriteRgbTiff(path, 23, 17, 16, [](int x, int y, int c) { return uint16_t(x * 2011 + y * 1301 + c * 7000); });
    const QByteArray before = DecodedPixels(path);
    RecordingPrompts prompts;
    UseFilterDialogs();
    Arguments arguments({path});
    PressColorFilmInEveryRun();
    static const bool pressingOk = (qAddPreRoutine([] { QTimer::singleShot(0, PressOkWhenTheDialogShows); }), true);
    (void)pressingOk;

    EXPECT_EQ(RunApplication(arguments.argc, arguments.argv.data()), 0);

    SetFilterDialogFactory({});
    EXPECT_TRUE(prompts.events.isEmpty()) << prompts.events.join('\n').toStdString();
    EXPECT_EQ(MetadataValue(path, "Xmp.xmp.CreatorTool"), "Quillmark Velarix 3");
    EXPECT_EQ(DecodedPixels(path), before);
}

} // namespace
