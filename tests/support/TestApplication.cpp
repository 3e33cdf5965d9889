/*
 * Keeps one QApplication for the whole process and runs its event loop, either for a fixed time or
 * until a condition holds, with each pass handling events for at most 10 ms.
 */
#include "support/TestApplication.h"

#include <QApplication>
#include <QElapsedTimer>

namespace testsupport {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "zandoro-test";
    static char* argv[] = {name, nullptr};
    // argc and argv are static because QApplication keeps references to them for its whole life,
    // and the object is never deleted.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

void SpinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool SpinUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}
