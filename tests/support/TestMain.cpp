// The main of every test program: gives the process a fresh private home, so that
// settings, pictures and caches of a test never touch the user's own, then runs
// the tests and removes the home again.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace testsupport {

namespace {
std::string g_root;
}

const std::string& TestRoot()
{
    return g_root;
}

}

int main(int argc, char** argv)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/zandoro-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return 3;
    testsupport::g_root = pattern;
    const std::string home = pattern + "/home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    setenv("LANGUAGE", "en", 1);
    // Widgets draw offscreen unless a test asks for a real display itself, and
    // nothing may start or reach a session bus.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-zandoro-bus", 1);
    setenv("ZANDORO_SOURCE_DIR", ZANDORO_TEST_SOURCE_DIR, 0);
    setenv("ZANDORO_BINARY_DIR", ZANDORO_TEST_BINARY_DIR, 0);
    setenv("LC_ALL", "C.UTF-8", 1);

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
