/*
 * Turns an X11 "#rgb" colour text of 1 to 4 hex digits per channel into 0xRRGGBB, and returns 0
 * for any malformed text.
 */
#include "platform/DesktopColour.h"

namespace platform {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::uint32_t ParseDesktopColour(const std::string& text)
{
    // The lengths that pass are 4, 7, 10 and 13, that is 1 to 4 digits for each of the three
    // channels.
    if (text.size() < 4 || text[0] != '#' || (text.size() - 1) % 3 != 0 || text.size() > 13)
        return 0;
    const std::size_t digits = (text.size() - 1) / 3;
    std::uint32_t colour = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const int digit = HexDigit(text[1 + channel * digits + i]);
            if (digit < 0)
                return 0;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // One digit per channel means 0xN stands for 0xNN; longer ones keep their top byte.
        if (digits == 1)
            value *= 0x11;
        else
            value >>= 4 * (digits - 2);
        colour = colour << 8 | value;
    }
    return colour;
}

}
