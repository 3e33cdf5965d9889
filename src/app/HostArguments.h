#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace app {

// The arguments of the X screen-saver hosts (xscreensaver and the savers that run
// its hacks): "--root" runs the saver in the host's window, "--window-id ID" (hex
// with 0x, or decimal) names that window, and the host's XSCREENSAVER_WINDOW, when
// it holds a valid id, wins over the argument. Each option may also be written
// with one dash, and "--window-id=ID" with the value attached.
//
// With "--root" the mode is Hosted, in the variable's window, else the argument's,
// else (no --window-id at all) the screen's root window. "--window-id" without
// "--root" is a settings tool's preview: Preview in that window. A window id that
// is missing or not a valid X window id (0, beyond 32 bits, signs, blanks, other
// characters) gives None. `hostWindowVariable` is XSCREENSAVER_WINDOW's value, or
// nullptr when it is not set. nullopt when no argument is a host argument.
std::optional<StartCommand> ParseHostArguments(const std::vector<std::string>& arguments,
                                               const char* hostWindowVariable);

// The host arguments first (so that the "c" anywhere rule never catches an id
// such as 0xc00004), then the switches of ParseCommandLine.
StartCommand ParseStartArguments(const std::vector<std::string>& arguments, const char* hostWindowVariable);

// An X window id written as "0x" and hex digits, or as decimal digits; nullopt
// for anything else and for 0 or values beyond 32 bits.
std::optional<std::uint32_t> ParseHostWindowId(const std::string& text);

}
