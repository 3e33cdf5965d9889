#pragma once

#include <vector>

#include "util/XML2_Element.h"

namespace online {

// Every JPG element at any depth below the picture list's ENTRY children, in
// document order. Iterative, so no depth of nesting costs stack.
std::vector<const util::xml::XML2_Element*> OfferedElements(const util::xml::XML2_Element& root);

// The publication time of an offered picture (attribute "ft"), 0 without one.
long long PublicationTime(const util::xml::XML2_Element& element);

// A well-formed page is not yet a picture list: a captive portal's login page
// parses too. A list has ENTRY elements or says why it has none.
bool IsPictureList(const util::xml::XML2_Element& root);

}
