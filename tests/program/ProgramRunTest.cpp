// The whole program in-process: its application objects and main window, files given on the
// command line, the Color Film button pressed and the filter dialog accepted.
#include "app/ApplicationMain.h"
#include "app/StandaloneHostApplication.h"
#include "app/Velarix3MainWindow.h"
#include "engine/filters/FilmParameterKeys.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/app/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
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
// loop should the program never end by itself. Qt keeps its pre-routines for every later
// application object of the process: this one acts for the first only.
void PressColorFilmOnceRunning()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    QTimer::singleShot(0, PressColorFilmWhenReady);
    QTimer::singleShot(60000, [] { QCoreApplication::exit(TimedOut); });
}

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
    std::vector<QByteArray> arguments {"quillmark-velarix3"};
    for (const QString& path : paths)
        arguments.push_back(QFile::encodeName(path));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = int(arguments.size());
    qAddPreRoutine(PressColorFilmOnceRunning);

    EXPECT_EQ(RunApplication(argc, argv.data()), 0);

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

} // namespace
