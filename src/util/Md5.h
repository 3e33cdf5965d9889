#pragma once

#include <string>

namespace util {

// The MD5 digest (RFC 1321) of `data` as 32 lower-case hexadecimal digits. For
// naming files after a text (thumbnail caches), never for security.
std::string Md5Hex(const std::string& data);

}
