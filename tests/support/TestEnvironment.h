#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace velarix::test {

// The temporary folder that stands in for the home of this test process. HOME, XDG_DATA_HOME,
// XDG_DATA_DIRS, XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_RUNTIME_DIR, QUILLMARK_OPT_DIR, TMPDIR and the
// system folders QUILLMARK_SYSTEM_DATA_DIR and QUILLMARK_SYSTEM_CONFIG_DIR (the same folders as
// XDG_DATA_DIRS and XDG_CONFIG_DIRS) all point inside it, and VELARIX_MESSAGING_HOST at an unused
// local address; programs that the tests start inherit them.
QString TestHome();

// The path of the named file or folder inside the test home.
QString HomeFile(const QString& name);

// Removes the marks of an elevated start (ClearElevationMarks), and points the environment at a fresh temporary
// home; called once by the test main before the Qt application object exists.
void SetUpTestHome();

// The folder that stands in for root's home in the password database, inside the test home: root
// with another user's environment keeps its files there. Set up with the test home for this
// process; programs the tests start get it through AnswerRootsHomeInPrograms.
QString RootsHome();

// Lets the programs started with the environment find RootsHome as root's home in the password
// database (a wrapper of the system's user database, preloaded), instead of the machine's own. Its
// users are root and nobody, and the entries of moreUsers (lines of passwd(5)).
void AnswerRootsHomeInPrograms(QProcessEnvironment& environment, const QByteArray& moreUsers = {});

// Points Qt at its offscreen platform with two screens side by side: "A", 1024 x 768 logical
// pixels at (0, 0), the primary one, and "B", 800 x 500 logical pixels to its right. They have
// scaleFactor device pixels to a logical pixel, the factor that QT_SCALE_FACTOR gives Qt, which
// keeps each screen's top-left at its device position: B lies at (1024 * scaleFactor, 0). Called
// after SetUpTestHome, which holds the screens' description.
void UseOffscreenScreens(int scaleFactor);

// Points the programs that the tests start at Qt's offscreen platform by its bare name, without
// the screens' description: root keeps no platform options. Called once the application object
// has read its own.
void UseBareOffscreenInPrograms();

// Removes the temporary home; called once when all tests have run.
void RemoveTestHome();

} // namespace velarix::test
