#pragma once

#include <string>
#include <string_view>

namespace util {

// The core's text is 8-bit ISO-8859-1. These convert at its borders.

// UTF-8 to ISO-8859-1: every character up to U+00FF becomes its byte, any other
// character, and any byte that does not start a well-formed sequence, becomes "?".
// Never reads past the end of `utf8`.
std::string Latin1FromUtf8(std::string_view utf8);

// ISO-8859-1 to UTF-8, for terminals and other UTF-8 readers.
std::string Utf8FromLatin1(std::string_view latin1);
// True when Latin1FromUtf8 takes `utf8` to single bytes without any "?" of its own.
bool IsLatin1AsUtf8(std::string_view utf8);

}
