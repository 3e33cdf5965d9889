#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The modes the screen-saver host starts the program in.
enum class StartMode {
    Configuration, // no argument, "c", or any "c" in the argument text
    Preview,       // "p" and the host's preview window id
    Saver,         // "s": full screen
    Hosted,        // "--root": inside a screen-saver host's window, which ends it
    None,          // anything else: end at once, showing nothing
};

struct StartCommand {
    StartMode mode = StartMode::None;
    // The host's preview window (an X window id), set in preview mode only.
    std::uint32_t previewWindow = 0;
    // The host's window (an X window id) in hosted mode; 0 means the screen's root
    // window.
    std::uint32_t hostWindow = 0;
};

// True when `argument`, after removing one leading "-" or "/", is `letter`
// ignoring case.
bool ArgumentMatches(const std::string& argument, char letter);

// The mode for the arguments after the program name. The rules, in this order:
// no argument, or a first argument matching "c", or a "c" anywhere in the
// argument text (the arguments joined by blanks, lower-cased) gives the
// configuration dialog; "p" the preview, with the window id as the second argument
// in decimal (missing, empty, zero, negative or beyond 32 bits gives None); "s"
// the saver; anything else None.
StartCommand ParseCommandLine(const std::vector<std::string>& arguments);

}
