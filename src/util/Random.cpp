#include "util/Random.h"

namespace util {

// Unseeded, the generator starts as if seeded with 1, like the C library's.
std::uint32_t Random::s_state = 1;

void Random::Seed(std::uint32_t seed)
{
    s_state = seed;
}

int Random::Next()
{
    s_state = s_state * 214013u + 2531011u;
    return static_cast<int>((s_state >> 16) & 0x7FFFu);
}

}
