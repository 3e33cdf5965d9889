#pragma once

#include <cstddef>
#include <string>

namespace util {

// The program's key for scrambling files it keeps for itself (the news cache).
inline constexpr char kScrambleKey[] = "5e1f0c9a7d24b8e6f30a41c97b2d6e58";

// XORs every byte of the buffer with each character of kScrambleKey in turn.
// Applying it twice gives back the original bytes, so the one operation both
// scrambles and unscrambles. Files scrambled by earlier versions stay readable.
void ScrambleBytes(unsigned char* buffer, std::size_t length);
void ScrambleBytes(std::string& bytes);

}
