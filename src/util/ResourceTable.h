#pragma once

#include <span>

namespace util {

// The bytes of the resource compiled in under `id` (see resources/resources.txt),
// or an empty span when there is none. The bytes live as long as the program.
std::span<const unsigned char> FindResource(int id);

}
