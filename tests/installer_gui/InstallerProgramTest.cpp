// The whole installer in-process: its program's objects and event loop, driven through its
// window, installing its payloads into temporary roots.
#include "InstallerPrompts.h"
#include "InstallerWizard.h"

#include "installer/InstallState.h"
#include "installer/gui/InstallerMain.h"

#include "tests/installer/procedure/InstallRootsTest.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The paths are relative to the test's temporary roots; Exists joins them to those roots through
// Path before checking them.
const QString Program = "opt/Quillmark/Velarix 3/quillmark-velarix3";
const QString Uninstaller = "opt/Quillmark/Velarix 3/quillmark-velarix3-uninstaller";
const QString Sortwick = "opt/Quillmark/Sortwick/sortwick";
const QString Manual = "data-dirs/Quillmark/Velarix 3/Velarix 3 Manual.pdf";
// InstallerPrompts records each box as "caption | icon | text", and this string is compared whole,
// so its double space and line breaks must stand exactly as written.
const QString FailedProgramQuestion = "Installation | critical | File  operation error with file: quillmark-velarix3\n"
                                      "Couldn't create/open file\nDo you want to continue installation?";

// The installer's window while its program runs.
CMainWnd* InstallerWindow()
{
    // Only a visible main window counts, so once the window is closed this returns null, which the
    // sampler checks before it reads any control.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<CMainWnd*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Finds a control by object name anywhere below the window; the window must be open, because
// InstallerWindow's result is used without a check.
template <typename Widget = QWidget>
Widget* Control(const char* name)
{
    return InstallerWindow()->findChild<Widget*>(name);
}

QString Header()
{
    return Control<QLabel>("header")->text();
}

// What the progress page showed each time the window handled its events during the installation.
struct ProgressSamples
{
    // A zero-interval timer fires whenever the event loop has drained its queue, so during Install
    // it adds one sample each time the installation lets the loop turn.
    ProgressSamples()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // After the window closes, InstallerWindow returns null, and Control would dereference
            // it, so sampling stops here.
            if (!InstallerWindow()) // closed
                return;
            // Samples are taken only while the label named 1007 is visible, so the licence and
            // final pages add nothing to seen.
            if (Control("1007")->isVisible())
                seen.append({Control<QLabel>("1007")->text(), Control<QProgressBar>("1006")->value()});
            // The hook runs after the sample is stored, so a hook that closes the window has
            // already had its triggering value recorded.
            if (onSample)
                onSample();
        });
        timer.start(0);
    }

    QTimer timer;
    // Label text and bar value in the order they were seen; repeated pairs are kept.
    QList<QPair<QString, int>> seen;
    std::function<void()> onSample;
};

class InstallerProgram : public InstallRootsTest
{
protected:
    // Runs the program; drive acts on its window at the first turn of its event loop. A window
    // still open after a minute is closed, and the test fails.
    int RunInstaller(const std::function<void()>& drive)
    {
        // Set only by the watchdog, so the expectation below can tell a hung run from one the test
        // ended through the window.
        bool stuck = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Closing the window rather than aborting lets InstallerMain return normally, so the exit
        // code and the expectation below are still reached.
        QObject::connect(&watchdog, &QTimer::timeout, [&stuck] {
            stuck = true;
            InstallerWindow()->close();
        });
        watchdog.start(60000);
        // Queued before InstallerMain enters its event loop, so drive runs on that loop's first
        // turn.
        QTimer::singleShot(0, drive);
        // Blocks until the program's loop ends; all interaction happens inside drive and in timers
        // started from it.
        const int exitCode = InstallerMain();
        EXPECT_FALSE(stuck) << "the program did not end by itself";
        return exitCode;
    }

    // Ticks the licence and presses Enter in the active window, which runs the installation.
    static void Install()
    {
        // A click toggles the box, so the licence must start unticked here; a second Install on
        // the same window would untick it.
        Control<QCheckBox>("1002")->click();
        InstallerWindow()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(InstallerWindow()));
        // Return runs the whole installation before keyClick returns, so code after Install sees
        // the finished pages.
        QTest::keyClick(InstallerWindow(), Qt::Key_Return);
    }

    bool Exists(const QString& relative) const { return QFileInfo::exists(Path(relative)); }

    // Built with the fixture, the recorder answers every box in these tests from its queue, or
    // with the box's default button when the queue is empty.
    InstallerPrompts prompts;
};

TEST_F(InstallerProgram, InstallsWithLiveProgressAndQuitsFromTheRegistrationPage)
{
    QList<QPair<QString, int>> seen;
    QString endHeader;
    int barMaximum = 0;
    QPair<QString, int> endOfPage;
    const int exitCode = RunInstaller([&] {
        // samples is destroyed when drive returns, so its record is copied out below while it
        // still exists.
        ProgressSamples samples;
        Install();
        seen = samples.seen;
        endHeader = Header();
        barMaximum = Control<QProgressBar>("1006")->maximum();
        endOfPage = {Control<QLabel>("1007")->text(), Control<QProgressBar>("1006")->value()};
        EXPECT_EQ(Control<QPushButton>("next")->text(), "Quit");
        // Quit on the registration page ends the loop, and InstallerMain then returns 0.
        Control<QPushButton>("next")->click();
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(endHeader, "Please Register Your Software");
    EXPECT_TRUE(prompts.prompts.isEmpty()) << prompts.prompts.join('\n').toStdString();

    // The label names each entry in turn and the bar follows the entries, up to its maximum.
    const QStringList settings = FactorySettings();
    // The bar counts one step per factory setting.
    EXPECT_EQ(barMaximum, settings.size());
    EXPECT_EQ(endOfPage, qMakePair(QString("done"), barMaximum));
    ASSERT_FALSE(seen.isEmpty());
    // The first sample comes before any entry is named: the placeholder label "Static" with the
    // bar at 0.
    EXPECT_EQ(seen.first(), qMakePair(QString("Static"), 0));
    QStringList named;
    // Keeps each distinct label once, in first-seen order, skipping the placeholder and empty
    // text; labels Static, a, a, b give named = {a, b}.
    for (const auto& [label, value] : seen) {
        if (label != "Static" && !label.isEmpty() && !named.contains(label))
            named << label;
    }
    // Four names beyond the settings: two entries before them and two after, as the checks below
    // require.
    ASSERT_EQ(named.size(), settings.size() + 4) << named.join(", ").toStdString();
    EXPECT_EQ(named.mid(0, 2), (QStringList {"quillmark-velarix3", "sortwick"}));
    QStringList namedSettings = named.mid(2, settings.size());
    // The settings may be placed in any order, so only their set is compared after sorting.
    namedSettings.sort();
    EXPECT_EQ(namedSettings, settings);
    EXPECT_EQ(named.mid(2 + settings.size()), (QStringList {"Velarix 3 Manual.pdf", "quillmark-velarix3-uninstaller"}));
    // Strict less-than lets neighbouring samples have equal values, so the bar may stand still
    // between samples but never moves back.
    EXPECT_TRUE(
        std::is_sorted(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; }));
    EXPECT_EQ(seen.last().second, barMaximum);

    for (const QString& file : {Program, Uninstaller, Sortwick, Manual})
        EXPECT_TRUE(Exists(file)) << file.toStdString();
    for (const QString& setting : settings)
        EXPECT_TRUE(QFileInfo::exists(DataFolder() + "/" + setting)) << setting.toStdString();
    EXPECT_TRUE(QFileInfo::exists(DesktopEntry()));
    EXPECT_EQ(Record("config-home", "Velarix 3", "installation/StandalonePath64"), ProgramFolder());
    EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), SortwickFolder());
    // Both the path, which contains spaces, and the argument are quoted in the uninstall command.
    EXPECT_EQ(Record("config-dirs", "Uninstall", "Quillmark Velarix 3/UninstallString"),
              "\"" + Path(Uninstaller) + "\" \"Velarix 3\"");
}

TEST_F(InstallerProgram, FailedFileIsPutToTheUserAndTheWizardEndsOnTheFailurePage)
{
    // The same failure is run once with a Yes answer and once with No.
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "Yes" : "No");
        // Removes what the previous pass placed, so each pass starts from the same empty folders.
        for (const char* folder : {"opt", "config-dirs"})
            QDir(Path(folder) + "/Quillmark").removeRecursively();
        // A directory at the program file's own path keeps the installer from creating that file.
        ASSERT_TRUE(QDir().mkpath(Path(Program))); // a folder where the program file belongs
        prompts.prompts.clear();
        // Only one answer is queued; any further box would get its default button, and the prompt
        // check below would list it.
        prompts.answers = {goOn ? QMessageBox::Yes : QMessageBox::No};
        QString endHeader;
        const int exitCode = RunInstaller([&] {
            Install();
            endHeader = Header();
            Control<QPushButton>("next")->click();
        });
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(prompts.prompts, QStringList {FailedProgramQuestion});
        EXPECT_EQ(endHeader, "Error");
        // Without its program nothing that depends on it is placed; the uninstaller, the next
        // entry, only when the user goes on.
        EXPECT_FALSE(Exists(Sortwick));
        EXPECT_EQ(Exists(Uninstaller), goOn);
        // The uninstall entry starts the uninstaller, and only one that is in place.
        EXPECT_EQ(Record("config-dirs", "Uninstall", "Quillmark Velarix 3/UninstallString"),
                  goOn ? "\"" + Path(Uninstaller) + "\" \"Velarix 3\"" : QString());
    }
}

TEST_F(InstallerProgram, ClosingTheWindowDuringTheInstallationStopsItAndEndsTheProgram)
{
    const struct
    {
        const char* when;
        std::function<bool(const QString& label, int value)> closesNow;
        bool programPlaced;
        // Whether the second entry, the Sortwick file, is expected in place after the close.
        bool routerPlaced;
    } cases[] = {
        {"before the first entry", [](const QString& label, int) { return label == "Static"; }, false, false},
        {"while the router is placed", [](const QString&, int value) { return value == 1; }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        // The data and config roots are cleared too, because the checks below expect nothing left
        // in the data folder.
        for (const char* folder : {"opt", "data-dirs", "config-dirs", "config-home"})
            QDir(Path(folder) + "/Quillmark").removeRecursively();
        const int exitCode = RunInstaller([&] {
            ProgressSamples samples;
            // When the case's condition holds on the progress page, the window is closed
            // mid-installation; with value == 1 the first entry is done, and the case expects the
            // entry then under way to finish before the stop.
            samples.onSample = [&] {
                if (Control("1007")->isVisible() &&
                    c.closesNow(Control<QLabel>("1007")->text(), Control<QProgressBar>("1006")->value()))
                    InstallerWindow()->close();
            };
            Install();
        });
        // A close during the installation still ends the program with exit code 0.
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(Exists(Program), c.programPlaced);
        EXPECT_EQ(Exists(Sortwick), c.routerPlaced);
        EXPECT_FALSE(Exists(Manual));
        EXPECT_FALSE(Exists(Uninstaller));
        // In both cases no setting has been placed when the installation stops.
        EXPECT_TRUE(QDir(DataFolder()).isEmpty());
    }
}

TEST_F(InstallerProgram, AltUAsksAndUninstallsOnlyOnYes)
{
    InstallerWizard wizard;
    wizard.AcceptLicence();
    // Next runs the installation before click returns, so the program is in place for the
    // uninstall checks.
    wizard.Next()->click();
    ASSERT_TRUE(Exists(Program));

    prompts.answers = {QMessageBox::No};
    // Alt+U asks first; the No answer leaves every file in place.
    QTest::keyClick(wizard.window.get(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(prompts.prompts, QStringList {"Uninstall | question | Are you sure you want to uninstall Velarix 3?"});
    EXPECT_TRUE(Exists(Program));

    prompts.prompts.clear();
    prompts.answers = {QMessageBox::Yes};
    // On Yes, the files are removed, and a second information box reports completion.
    QTest::keyClick(wizard.window.get(), Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(prompts.prompts, (QStringList {"Uninstall | question | Are you sure you want to uninstall Velarix 3?",
                                             "Uninstall | information | Uninstall has completed. "}));
    EXPECT_FALSE(Exists(Program));
    EXPECT_FALSE(Exists(Sortwick));
    // The wizard stays on the registration state after an uninstall.
    EXPECT_EQ(wizard.states.GetState(), InstallState::Register);

    // Once more: nothing is installed, and the box says so.
    prompts.prompts.clear();
    prompts.answers = {QMessageBox::Yes};
    QTest::keyClick(wizard.window.get(), Qt::Key_U, Qt::AltModifier);
    // QList::value returns an empty string when there is no second prompt, so a missing box fails
    // the comparison rather than reading out of range.
    EXPECT_EQ(prompts.prompts.value(1),
              "Uninstall | information | Velarix 3 is not installed, so nothing was removed.");
}

} // namespace
