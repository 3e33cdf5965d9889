#pragma once

#include <string>

namespace platform {

// Opens a link that came from the network (the feed's item link; 8-bit, as the
// feed gives it) with the desktop's URL opener (tests install a handler with
// QDesktopServices::setUrlHandler). The feed comes over plain HTTP, so only an
// absolute http or https address with a host is opened; anything else (a local
// path, file:, a .desktop file, another scheme, an empty link) opens the home
// page strHomePage instead, under the same rule. False when nothing was opened.
bool OpenUrl(const std::string& url);

// True when `url` is an absolute http or https address with a host.
bool IsWebAddress(const std::string& url);

}
