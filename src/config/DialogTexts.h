#pragma once

#include <string>

#include <QString>

namespace config {

// The core's 8-bit ISO-8859-1 text as Qt text.
QString Latin1(const std::string& text);

// `english` translated into the user's text language, as Qt text.
QString TranslatedText(const char* english);

}
