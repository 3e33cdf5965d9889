#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A desktop colour setting in X11's hexadecimal notation, "#" followed by 3, 6, 9
// or 12 hex digits (1 to 4 per channel, as GNOME and MATE store it), as 0xRRGGBB;
// only each channel's leading byte counts. Anything else is black.
std::uint32_t ParseDesktopColour(const std::string& text);

}
