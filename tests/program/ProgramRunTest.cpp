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

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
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

// The bytes of the file at the path.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of the file whose path is the bytes given, which need not be UTF-8.
QByteArray FileBytesAt(const QByteArray& path)
{
    QByteArray bytes;
    if (FILE* file = std::fopen(path.constData(), "rb")) {
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, qsizetype(read));
        std::fclose(file);
    }
    return bytes;
}

// The program's arguments as main receives them.
struct Arguments
{
    explicit Arguments(const QStringList& paths)
        : Arguments(EncodedNames(paths))
    {
    }
    explicit Arguments(const QByteArrayList& paths)
    {
        for (const QByteArray& path : paths)
            arguments.push_back(path);
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        argc = int(arguments.size());
    }
    static QByteArrayList EncodedNames(const QStringList& paths)
    {
        QByteArrayList names;
        for (const QString& path : paths)
            names << QFile::encodeName(path);
        return names;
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

// A photo named on the command line with a name that is not UTF-8 (caf\xE9.jpg, Latin-1) is left out
// with a line that names it, its bytes escaped; neither it nor the file whose name is what a text of
// it would come back as (caf\xEF\xBF\xBD.jpg) is rendered or written. The other photo given is.
TEST(ProgramRun, APhotoNamedInBytesThatAreNotUtf8IsLeftOutByName)
{
    const struct
    {
        const char* name;
        bool twinBeside;
    } rows[] = {{"alone", false}, {"beside its decoded twin", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = HomeFile(QString("arguments %1").arg(row.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString plain = folder + "/plain.jpg";
        WriteRgbJpeg(plain, 24, 16);
        const QByteArray latin1 = QFile::encodeName(folder) + "/caf\xE9.jpg";
        const QString twin = folder + "/caf\uFFFD.jpg";
        ASSERT_TRUE(QFile::copy(plain, folder + "/copy.jpg"));
        ASSERT_EQ(::rename(QFile::encodeName(folder + "/copy.jpg").constData(), latin1.constData()), 0);
        if (row.twinBeside)
            ASSERT_TRUE(QFile::copy(plain, twin));
        const QByteArray photoBytes = FileBytes(plain);
        RecordingPrompts prompts;
        ScriptedDialogs dialogs([] { return 1; });
        Arguments arguments(QByteArrayList {latin1, QFile::encodeName(plain)});
        PressColorFilmInEveryRun();

        EXPECT_EQ(RunApplication(arguments.argc, arguments.argv.data()), 0);

        const QString said = "warning: Velarix 3 | '" + folder +
                             "/caf\\xE9.jpg' is left out: its name is not UTF-8, and the program opens only files "
                             "whose names are. Rename it, then add it again.";
        EXPECT_EQ(prompts.events.value(0).toStdString(), said.toStdString());
        EXPECT_EQ(prompts.events.size(), 1) << prompts.events.join('\n').toStdString();
        EXPECT_EQ(MetadataValue(plain, "Xmp.xmp.CreatorTool"), "Quillmark Velarix 3");
        EXPECT_EQ(FileBytesAt(latin1), photoBytes);
        if (row.twinBeside)
            EXPECT_EQ(FileBytes(twin), photoBytes);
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
