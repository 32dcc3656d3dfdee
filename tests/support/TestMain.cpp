// GoogleTest main for every test program: a private home folder per process and a Qt
// application object named like the product, so a default QSettings lands in the test home.
// Qt draws offscreen on two screens of different sizes. Programs that build the program's own
// application object get no application here; programs for a real display keep the platform of
// their environment; scaled programs show their widgets at device pixel ratio 2, on screens of the
// same logical sizes.
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#if defined(VELARIX_TEST_GUI) || defined(VELARIX_TEST_SCALED) || defined(VELARIX_TEST_REAL_DISPLAY)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdlib>

#ifdef VELARIX_TEST_SCALED
constexpr int ScaleFactor = 2;
#else
constexpr int ScaleFactor = 1;
#endif

int main(int argc, char** argv)
{
    if (ScaleFactor != 1)
        ::setenv("QT_SCALE_FACTOR", QByteArray::number(ScaleFactor).constData(), 1);
    velarix::test::SetUpTestHome();
#ifndef VELARIX_TEST_REAL_DISPLAY
    velarix::test::UseOffscreenScreens(ScaleFactor);
#endif
    int result = 0;
    {
        TestApplication::setOrganizationName("Quillmark");
        TestApplication::setApplicationName("Velarix 3");
#ifndef VELARIX_TEST_NO_APPLICATION
        TestApplication app(argc, argv);
#ifndef VELARIX_TEST_REAL_DISPLAY
        // The application has taken its screens; the programs the tests start get the platform's
        // bare name, the one form that root keeps.
        velarix::test::UseBareOffscreenInPrograms();
#endif
#endif
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    velarix::test::RemoveTestHome();
    return result;
}
