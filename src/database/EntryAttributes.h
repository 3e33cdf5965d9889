#pragma once

#include <string>

#include "util/XML2_Element.h"

namespace database {

// The attributes of a catalogue entry and of an offered picture.
inline constexpr const char* kDescription = "d";
inline constexpr const char* kFileSize = "f";
inline constexpr const char* kPublished = "ft";
inline constexpr const char* kAddress = "l";
inline constexpr const char* kFilePath = "n";

// The leading decimal number of attribute `name` (trailing characters ignored,
// saturated at the limits of long), or `missing` when the element has no such
// attribute.
long ReadNumber(const util::xml::XML2_Element& element, const std::string& name, long missing);

}
