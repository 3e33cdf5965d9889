#pragma once

#include <functional>

#include "support/Waiting.h"

class QApplication;

namespace testsupport {

// The process's QApplication, created on first use and kept until the process
// ends. It uses the platform QT_QPA_PLATFORM names when it is created (Qt's
// offscreen one unless the test program chose another before).
QApplication& Application();

// Runs the event loop, user input included, for `ms` milliseconds.
void SpinFor(int ms);

// Runs the event loop until `done` holds or `limitMs` have passed; the limit
// only keeps a broken test from hanging, it is no assertion. Returns done().
bool SpinUntil(const std::function<bool()>& done, int limitMs = kGenerousMs);

}
