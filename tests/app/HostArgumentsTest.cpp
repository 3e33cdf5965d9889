// The arguments of the X screen-saver hosts, read before the program's own
// switches.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HostArguments.h"

namespace {

using app::StartMode;

TEST(HostArguments, ChooseTheModeAndTheWindow)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* variable; // XSCREENSAVER_WINDOW, nullptr when unset
        StartMode mode;
        std::uint32_t hostWindow;
        std::uint32_t previewWindow;
    };
    const Case cases[] = {
        // The daemon: --root and its window in the variable.
        {{"--root"}, "0x1a00004", StartMode::Hosted, 0x1a00004, 0},
        {{"-root"}, "0x1A00004", StartMode::Hosted, 0x1a00004, 0},
        {{"--root"}, "27263012", StartMode::Hosted, 27263012, 0},
        // No variable: the screen's root window (0).
        {{"--root"}, nullptr, StartMode::Hosted, 0, 0},
        // A variable that is no window id does not count.
        {{"--root"}, "", StartMode::Hosted, 0, 0},
        {{"--root"}, "window", StartMode::Hosted, 0, 0},
        {{"--root", "--window-id", "0x300"}, nullptr, StartMode::Hosted, 0x300, 0},
        // The variable wins over the argument.
        {{"--root", "--window-id", "0x300"}, "0x400", StartMode::Hosted, 0x400, 0},
        {{"--root", "--window-id", "0x300"}, "junk", StartMode::Hosted, 0x300, 0},
        {{"--root", "--window-id", "0"}, nullptr, StartMode::None, 0, 0},
        // The settings tool's preview: --window-id alone.
        {{"--window-id", "0x2c00007"}, nullptr, StartMode::Preview, 0, 0x2c00007},
        {{"-window-id", "46137351"}, nullptr, StartMode::Preview, 0, 46137351},
        {{"--window-id=0x2c00007"}, nullptr, StartMode::Preview, 0, 0x2c00007},
        {{"--window-id", "0x2c00007"}, "0x500", StartMode::Preview, 0, 0x500},
        {{"--window-id"}, "0x500", StartMode::Preview, 0, 0x500},
        // Host arguments come before the switches: their c, s and p never count.
        {{"--window-id", "0xc00004"}, nullptr, StartMode::Preview, 0, 0xc00004},
        {{"-c", "--root"}, nullptr, StartMode::Hosted, 0, 0},
        {{"/s", "--root"}, "0xC1", StartMode::Hosted, 0xc1, 0},
        {{"/p", "1234", "--window-id", "77"}, nullptr, StartMode::Preview, 0, 77},
        // Window ids that are none.
        {{"--window-id"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", ""}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "0"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "0x"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "0x0"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "-5"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "+5"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", " 5"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "56x"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "0x1g"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "4294967296"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "0x100000000"}, nullptr, StartMode::None, 0, 0},
        {{"--window-id", "0x00000000ffffffff"}, nullptr, StartMode::Preview, 0, 0xffffffffu},
        {{"--window-id", "4294967295"}, nullptr, StartMode::Preview, 0, 0xffffffffu},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        shown += c.variable ? std::string(" XSCREENSAVER_WINDOW=") + c.variable : " no variable";
        const app::StartCommand command = app::ParseStartArguments(c.arguments, c.variable);
        EXPECT_EQ(command.mode, c.mode) << shown;
        EXPECT_EQ(command.hostWindow, c.hostWindow) << shown;
        EXPECT_EQ(command.previewWindow, c.previewWindow) << shown;
    }
}

TEST(HostArguments, LeaveEveryOtherCommandLineToTheSwitches)
{
    struct Case {
        std::vector<std::string> arguments;
        StartMode mode;
    };
    // Options that merely look alike are no host arguments; the variable alone
    // changes nothing.
    const Case cases[] = {
        {{}, StartMode::Configuration},
        {{"/s"}, StartMode::Saver},
        {{"/p", "1234"}, StartMode::Preview},
        {{"--rooted"}, StartMode::None},
        {{"---root"}, StartMode::None},
        {{"root"}, StartMode::None},
        {{"--Root"}, StartMode::None},
        {{"--window"}, StartMode::None},
        {{"--window-ids", "5"}, StartMode::None},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(app::ParseHostArguments(c.arguments, "0x400").has_value());
        EXPECT_EQ(app::ParseStartArguments(c.arguments, "0x400").mode, c.mode);
    }
}

}
