#pragma once

#include <string>
#include <string_view>

namespace util {

// The leading base-10 number of `text`: white space skipped, one "+" or "-"
// accepted, digits taken up to the first other character. Never fails: a text
// without digits gives 0, and a number beyond the type's range gives the nearest
// value the type holds.
int ParseInt(std::string_view text);
long ParseLong(std::string_view text);

// `path` itself when it has at most 35 characters, otherwise its first 35
// characters followed by "...".
std::string ShortenPath(const std::string& path);

}
