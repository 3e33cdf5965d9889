#include <cstdlib>
#include <span>
#include <string>

#include <gio/gio.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/ResourceSound.h"
#include "support/TempDir.h"
#include "util/Folders.h"
#include "util/ResourceTable.h"

namespace {

constexpr int kNewsSound = 358;
// The desktops' sound settings live in a keyfile of the private home.
const bool kKeyfileBackend = setenv("GSETTINGS_BACKEND", "keyfile", 1) == 0;

void SetEventSounds(const char* schema, bool enabled)
{
    GSettings* settings = g_settings_new(schema);
    ASSERT_TRUE(g_settings_set_boolean(settings, "event-sounds", enabled)) << schema;
    g_settings_sync();
    g_object_unref(settings);
}

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "platform_sound_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    return *application;
}

std::string ResourceBytes(int id)
{
    const std::span<const unsigned char> bytes = util::FindResource(id);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ResourceSound, NewsSoundIsAShortStereoWave)
{
    const std::string wav = ResourceBytes(kNewsSound);
    ASSERT_GT(wav.size(), 44u);
    auto le16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1]) << 8); };
    auto le32 = [&](std::size_t at) { return le16(at) | le16(at + 2) << 16; };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(20), 1u);      // PCM
    EXPECT_EQ(le16(22), 2u);      // stereo
    EXPECT_EQ(le32(24), 22050u);  // samples per second
    EXPECT_EQ(le16(34), 16u);     // bits per sample
    EXPECT_EQ(wav.substr(36, 4), "data");
    const unsigned dataBytes = le32(40);
    EXPECT_EQ(dataBytes + 44, wav.size());
    EXPECT_LT(dataBytes, 22050u * 4);  // under a second
}

TEST(ResourceSound, FileIsWrittenOncePrivatelyAndRepaired)
{
    const std::string path = platform::ResourceSoundFile(kNewsSound);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(util::GetTempFolder(), 0), 0u) << path;
    EXPECT_EQ(testsupport::ReadFile(path), ResourceBytes(kNewsSound));

    // A damaged copy (another version, a truncated write) is replaced.
    testsupport::WriteFile(path, "RIFF");
    EXPECT_EQ(platform::ResourceSoundFile(kNewsSound), path);
    EXPECT_EQ(testsupport::ReadFile(path), ResourceBytes(kNewsSound));
}

TEST(ResourceSound, MissingResourceIsSilent)
{
    App();
    EXPECT_EQ(platform::ResourceSoundFile(99999), "");
    EXPECT_FALSE(platform::PlayResourceSound(99999));
}

// Whatever the machine has: with a device the sound plays, without one it is
// silent. Either way a second request answers as the first did, and both come
// back while the first may still be loading or playing.
TEST(ResourceSound, RepeatedPlayingAnswersAlike)
{
    App();
    const bool first = platform::PlayResourceSound(kNewsSound);
    const bool second = platform::PlayResourceSound(kNewsSound);
    QCoreApplication::processEvents();
    EXPECT_EQ(second, first);
}

TEST(ResourceSound, HookSeesRequests)
{
    int requested = 0;
    platform::SetSoundHook([&](int id) { requested = id; return true; });
    EXPECT_TRUE(platform::PlayResourceSound(kNewsSound));
    EXPECT_EQ(requested, kNewsSound);
    platform::SetSoundHook({});
}

// ALSA's "null" device takes the sound and discards it, so the whole path runs
// here without a sound card: the file written, read by the library, played.
TEST(ResourceSound, PlaysOnADeviceAndIsSilentWhereItCannot)
{
    ASSERT_TRUE(kKeyfileBackend);
    struct Case {
        const char* what;
        const char* driver;  // nullptr: the library's own choice
        const char* device;
        bool eventSounds;
        bool played;
    };
    // The library keeps the driver and device it opened: the failures come first,
    // and the null device after them shows that a failure does not stick.
    const Case cases[] = {
        {"a driver that does not exist", "zandoro-no-driver", "null", true, false},
        {"a device that does not exist", nullptr, "zandoro-no-device", true, false},
        {"the null device", nullptr, "null", true, true},
        {"event sounds turned off", nullptr, "null", false, false},
        {"event sounds on again", nullptr, "null", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.driver)
            setenv("CANBERRA_DRIVER", c.driver, 1);
        else
            unsetenv("CANBERRA_DRIVER");
        setenv("CANBERRA_DEVICE", c.device, 1);
        SetEventSounds("org.gnome.desktop.sound", c.eventSounds);
        EXPECT_EQ(platform::PlayResourceSound(kNewsSound), c.played);
    }
    unsetenv("CANBERRA_DEVICE");
}

// Each desktop family keeps the setting in its own schema.
TEST(ResourceSound, EventSoundsSettingOfTheCurrentDesktop)
{
    ASSERT_TRUE(kKeyfileBackend);
    SetEventSounds("org.gnome.desktop.sound", true);
    SetEventSounds("org.mate.sound", false);
    SetEventSounds("org.cinnamon.desktop.sound", true);
    EXPECT_TRUE(platform::EventSoundsEnabled("GNOME"));
    EXPECT_TRUE(platform::EventSoundsEnabled(""));
    EXPECT_FALSE(platform::EventSoundsEnabled("MATE"));
    EXPECT_TRUE(platform::EventSoundsEnabled("X-Cinnamon"));

    SetEventSounds("org.gnome.desktop.sound", false);
    SetEventSounds("org.mate.sound", true);
    for (const char* desktop : {"GNOME", "ubuntu:GNOME", "sway", "KDE", ""})
        EXPECT_FALSE(platform::EventSoundsEnabled(desktop)) << desktop;
    EXPECT_TRUE(platform::EventSoundsEnabled("MATE"));
    EXPECT_TRUE(platform::EventSoundsEnabled("X-Cinnamon"));
}

}
