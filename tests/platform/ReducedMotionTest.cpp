// The wish for less motion: the kdeglobals rule, each desktop's own setting (the
// real GNOME schema with GSettings' keyfile backend, a kdeglobals file in the
// test's configuration folder) and the program's own setting over both.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/ReducedMotion.h"
#include "support/TempDir.h"

namespace {

// GIO picks its settings backend once per process, at the first use.
const bool kKeyfileBackend = setenv("GSETTINGS_BACKEND", "keyfile", 1) == 0;

void SetGnomeAnimations(bool enabled)
{
    // Goes through the keyfile backend chosen at start-up, so the real desktop settings are never
    // touched.
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", enabled);
    // Flushes the write before DesktopReducesMotion reads the key.
    g_settings_sync();
    g_object_unref(settings);
}

std::string KdeGlobalsPath()
{
    // The kdeglobals file sits in the test's XDG_CONFIG_HOME, which SetUp creates.
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/kdeglobals";
}

class ReducedMotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails every test if setenv could not select the keyfile backend.
        ASSERT_TRUE(kKeyfileBackend);
        // The folder must exist before WriteFile or the keyfile backend writes into it.
        std::filesystem::create_directories(std::getenv("XDG_CONFIG_HOME"));
    }
    void TearDown() override
    {
        // Puts back the defaults: animations on, no kdeglobals, no desktop name, and the setting
        // at follow-the-desktop.
        SetGnomeAnimations(true);
        std::filesystem::remove(KdeGlobalsPath());
        unsetenv("XDG_CURRENT_DESKTOP");
        app::CSettingsStore::Write(app::Settings::iReduceMotion, 0);
    }
};

}

// The table implies these rules: only the exact key AnimationDurationFactor under a lone [KDE]
// header, with a value that parses to zero, reduces motion. Surrounding spaces and CRLF endings
// are accepted. Trailing characters, an empty value, another group or no group give false.
TEST(KdeGlobals, OnlyAFactorOfZeroInTheKdeGroupReducesMotion)
{
    struct Case {
        const char* text;
        bool reduced;
    };
    const Case cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[General]\nColorScheme=Breeze\n\n[KDE]\nAnimationDurationFactor=0.0\n", true},
        {"[KDE]\r\n  AnimationDurationFactor = 0 \r\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[KDE]\nAnimationDurationFactor=1\n", false},
        {"[KDE]\nAnimationDurationFactor=\n", false},
        {"[KDE]\nAnimationDurationFactor=0x\n", false},
        {"[KDE]\nAnimationDurationFactorX=0\n", false},
        {"[General]\nAnimationDurationFactor=0\n", false},
        {"[KDE][Extra]\nAnimationDurationFactor=0\n", false},
        {"AnimationDurationFactor=0\n", false},
        {"[KDE]\nSingleClick=false\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::KdeGlobalsReduceMotion(c.text), c.reduced);
    }
}

TEST_F(ReducedMotionTest, GnomeSessionFollowsEnableAnimations)
{
    // XDG_CURRENT_DESKTOP may list several names separated by colons, and GNOME among them is
    // enough.
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    EXPECT_FALSE(platform::DesktopReducesMotion());
    SetGnomeAnimations(false);
    EXPECT_TRUE(platform::DesktopReducesMotion());
    SetGnomeAnimations(true);
    EXPECT_FALSE(platform::DesktopReducesMotion());
}

TEST_F(ReducedMotionTest, KdeSessionFollowsKdeGlobalsAlone)
{
    setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    // A missing file counts as not reduced.
    EXPECT_FALSE(platform::DesktopReducesMotion()); // no kdeglobals at all
    testsupport::WriteFile(KdeGlobalsPath(), "[KDE]\nAnimationDurationFactor=0\n");
    EXPECT_TRUE(platform::DesktopReducesMotion());
    testsupport::WriteFile(KdeGlobalsPath(), "[KDE]\nAnimationDurationFactor=0.25\n");
    // GNOME's key is not KDE's setting.
    SetGnomeAnimations(false);
    EXPECT_FALSE(platform::DesktopReducesMotion());
}

TEST_F(ReducedMotionTest, TheSettingOverridesTheDesktopBothWays)
{
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    struct Case {
        int setting;
        bool desktopReduces;
        bool reduced;
    };
    // Setting 0 follows the desktop, 1 always reduces and 2 never does.
    const Case cases[] = {
        {0, false, false}, {0, true, true},  // follow the desktop
        {1, false, true},  {1, true, true},  // always
        {2, false, false}, {2, true, false}, // never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", desktop " << c.desktopReduces);
        app::CSettingsStore::Write(app::Settings::iReduceMotion, c.setting);
        // The desktop reduces motion when GNOME animations are turned off.
        SetGnomeAnimations(!c.desktopReduces);
        EXPECT_EQ(platform::MotionReduced(), c.reduced);
    }
}
