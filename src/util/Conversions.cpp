/*
 * Parses the leading decimal integer of a text, saturating at the type's limits, and cuts long
 * paths to a fixed length.
 */
#include "util/Conversions.h"

#include <cctype>
#include <limits>

namespace util {

namespace {

constexpr std::size_t kShortPathLength = 35;

// Accumulates towards the sign, so the most negative value is reachable, and stops
// growing at the limits instead of overflowing.
template <typename Number>
Number ParseLeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    Number value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const Number digit = static_cast<Number>(text[i] - '0');
        if (negative) {
            // Checked before multiplying: for int, value -214748364 followed by digit 8 gives
            // -2147483648, but followed by 9 returns the minimum.
            if (value < (std::numeric_limits<Number>::min() + digit) / 10)
                return std::numeric_limits<Number>::min();
            value = value * 10 - digit;
        } else {
            // The positive mirror: for int, 214748364 followed by 7 gives 2147483647, and followed
            // by 8 returns the maximum.
            if (value > (std::numeric_limits<Number>::max() - digit) / 10)
                return std::numeric_limits<Number>::max();
            value = value * 10 + digit;
        }
    }
    return value;
}

}

int ParseInt(std::string_view text)
{
    return ParseLeadingNumber<int>(text);
}

long ParseLong(std::string_view text)
{
    return ParseLeadingNumber<long>(text);
}

std::string ShortenPath(const std::string& path)
{
    if (path.size() <= kShortPathLength)
        return path;
    return path.substr(0, kShortPathLength) + "...";
}

}
