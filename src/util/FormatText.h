#pragma once

#include <initializer_list>
#include <string>

namespace util {

// `pattern` with its "%s" and "%d" placeholders replaced by `values` in order,
// for translated texts, whose patterns are data and so cannot go through printf
// safely. "%%" gives "%"; a placeholder without a value is left out.
std::string FormatText(const std::string& pattern, std::initializer_list<std::string> values);

}
