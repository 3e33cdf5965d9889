/*
 * Creates the single QApplication for the test process on first use; later calls keep the existing
 * one.
 */
#include "SaverTestApp.h"

#include <QApplication>

namespace testsupport {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "zandoro-saver-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}
