#pragma once

#include <string>

namespace online {

// One news item of the feed, each text trimmed of surrounding white space.
// Texts are 8-bit ISO-8859-1 like all text in the core.
struct CTickerItem {
    std::string headline; // HTM1
    std::string body;     // HTM2
    std::string link;     // URL1, opened with F1
    std::string date;     // DATE, shown as it came
};

}
