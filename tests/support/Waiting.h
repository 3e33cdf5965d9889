#pragma once

namespace testsupport {

// The limit of every wait of a test for something another process or thread
// does (a process started or gone, a window or a picture shown, a file written).
// Waits end as soon as their condition holds; the limit only keeps a broken run
// from hanging, so it is generous enough for a machine busy with other builds
// and tests.
constexpr int kGenerousMs = 120000;

}
