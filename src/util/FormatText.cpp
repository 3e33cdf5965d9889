/*
 * Copies the pattern byte by byte, putting the next value in order in place of each "%s" or "%d";
 * values left over at the end are dropped.
 */
#include "util/FormatText.h"

namespace util {

std::string FormatText(const std::string& pattern, std::initializer_list<std::string> values)
{
    std::string result;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "%" that is the last byte has nothing after it to read, so it is copied as it stands.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            result += pattern[i];
            continue;
        }
        const char kind = pattern[i + 1];
        if (kind == '%') {
            result += '%';
            ++i;
        } else if (kind == 's' || kind == 'd') {
            if (next != values.end())
                result += *next++;
            ++i;
        } else {
            // Any other pair, such as "%x", keeps its "%"; the byte after it is copied on the next
            // pass.
            result += '%';
        }
    }
    return result;
}

}
