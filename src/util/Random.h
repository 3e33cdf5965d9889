#pragma once

#include <cstdint>

namespace util {

// The program's one pseudo-random generator, with the C library's classic rule:
// state = state * 214013 + 2531011 (mod 2^32), number = (state >> 16) & 0x7FFF.
// Picture order and overlay timing draw from it. It is our own so that the
// sequence does not depend on the system's rand().
//
// Threads: the window thread only. The state is one plain integer without a
// lock, so a call from any other thread is a data race that also disturbs the
// window thread's sequence; work on another thread that needs random numbers
// brings its own generator.
class Random {
public:
    // Start-up seeds it with the current time in seconds.
    static void Seed(std::uint32_t seed);
    // The next number, 0..32767.
    static int Next();
    // The largest number Next() returns.
    static constexpr int kMax = 0x7FFF;

private:
    static std::uint32_t s_state;
};

}
