/*
 * Wraps Qt's event loop and remembers a quit, so that a later Run returns at once.
 */
#include "installer/gui/MessageLoop.h"

#include <QCoreApplication>

void MessageLoop::Run()
{
    if (!quitting)
        QCoreApplication::exec();
}

void MessageLoop::Pump()
{
    QCoreApplication::processEvents();
}

void MessageLoop::Quit()
{
    quitting = true;
    QCoreApplication::exit(0);
}
