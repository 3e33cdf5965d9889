#include "util/ByteScrambler.h"

namespace util {

namespace {

// XOR with every key character in turn equals XOR with all of them folded once.
constexpr unsigned char FoldedKey()
{
    unsigned char folded = 0;
    for (std::size_t i = 0; i + 1 < sizeof(kScrambleKey); ++i)
        folded = static_cast<unsigned char>(folded ^ static_cast<unsigned char>(kScrambleKey[i]));
    return folded;
}

constexpr unsigned char kFoldedKey = FoldedKey();

}

void ScrambleBytes(unsigned char* buffer, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<unsigned char>(buffer[i] ^ kFoldedKey);
}

void ScrambleBytes(std::string& bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ kFoldedKey);
}

}
