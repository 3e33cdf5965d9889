#pragma once

#include <string>

namespace platform {

// Opens the web address `url` (8-bit, as the feed gives it) with the desktop's
// URL opener (tests install a handler with QDesktopServices::setUrlHandler).
// False when it is empty, not an address, or nothing could open it.
bool OpenUrl(const std::string& url);

}
