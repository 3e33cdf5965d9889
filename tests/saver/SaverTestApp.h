#pragma once

namespace testsupport {

// Creates the process's QApplication on first use (Qt's offscreen platform in
// tests) and keeps it for the rest of the process.
void EnsureApplication();

}
