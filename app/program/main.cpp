#include "app/ApplicationMain.h"

int main(int argc, char** argv)
{
    UseFilterDialogs();
    return RunApplication(argc, argv);
}
