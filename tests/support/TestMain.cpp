// GoogleTest main for every test program: a private home folder per process and a Qt
// application object named like the product, so a default QSettings lands in the test home.
// Programs that build the program's own application object get no application here.
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef VELARIX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    velarix::test::SetUpTestHome();
    int result = 0;
    {
        TestApplication::setOrganizationName("Quillmark");
        TestApplication::setApplicationName("Velarix 3");
#ifndef VELARIX_TEST_NO_APPLICATION
        TestApplication app(argc, argv);
#endif
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    velarix::test::RemoveTestHome();
    return result;
}
