/*
 * Tests the util helpers for number parsing, path shortening, byte scrambling and conversion from
 * UTF-8 to Latin-1 against fixed tables of inputs and expected outputs.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "util/ByteScrambler.h"
#include "util/Conversions.h"
#include "util/Latin1.h"

TEST(Conversions, ParseIntAndParseLongTakeTheLeadingNumber)
{
    struct Case {
        const char* text;
        long expected;
    };
    // Both parsers skip leading whitespace and take at most one sign, which must be followed
    // directly by digits. They stop at the first non-digit and give 0 when no digit comes. So "
    // 42abc" gives 42, "- 5" and "--5" give 0, and "3.9" and "1e5" stop at the dot or the e.
    const Case cases[] = {
        {" 42abc", 42},   {"abc", 0},        {"-7", -7},      {"+15", 15},      {"", 0},
        {"\t\n 12 34", 12}, {"- 5", 0},      {"--5", 0},      {"0012", 12},     {"3.9", 3},
        {"1e5", 1},       {"-0", 0},         {"+", 0},        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::ParseInt(c.text), c.expected) << c.text;
        EXPECT_EQ(util::ParseLong(c.text), c.expected) << c.text;
    }
}

TEST(Conversions, NumbersBeyondTheRangeStopAtTheLimit)
{
    // ParseInt clamps instead of wrapping: one past INT_MAX stays at INT_MAX. ParseLong still
    // takes 4294967296, which an int can't hold, so long is 64 bits here.
    EXPECT_EQ(util::ParseInt("2147483648"), INT_MAX);
    EXPECT_EQ(util::ParseInt("-2147483649"), INT_MIN);
    EXPECT_EQ(util::ParseInt("99999999999999999999999999"), INT_MAX);
    EXPECT_EQ(util::ParseLong("4294967296"), 4294967296L);
    EXPECT_EQ(util::ParseLong("-99999999999999999999999999"), LONG_MIN);
    EXPECT_EQ(util::ParseLong("9223372036854775807"), LONG_MAX);
    EXPECT_EQ(util::ParseLong("-9223372036854775808"), LONG_MIN);
}

TEST(Conversions, ShortenPathKeepsThirtyFiveCharacters)
{
    const std::string path35(35, 'p');
    EXPECT_EQ(util::ShortenPath(path35), path35);
    // Thirty-five characters pass unchanged. A thirty-sixth makes the result the first thirty-five
    // plus three dots.
    EXPECT_EQ(util::ShortenPath(path35 + "q"), path35 + "...");
    EXPECT_EQ(util::ShortenPath(""), "");
}

TEST(Conversions, ScrambleTwiceRestoresTheBytes)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Scrambling is its own inverse, shown on the empty string, a single NUL, plain text and all
    // 256 byte values. The inequality check skips the empty input, which has nothing to change.
    for (const std::string& original : {std::string(), std::string(1, '\0'), std::string("news cache"), all}) {
        std::string bytes = original;
        util::ScrambleBytes(bytes);
        if (!original.empty()) {
            EXPECT_NE(bytes, original);
        }
        util::ScrambleBytes(bytes);
        EXPECT_EQ(bytes, original);
    }
    // Every key character in turn: "A" (0x41) XOR the folded key 0x56.
    unsigned char byte = 'A';
    util::ScrambleBytes(&byte, 1);
    EXPECT_EQ(byte, 0x41 ^ 0x56);
    // A null pointer with length zero must return without touching memory.
    util::ScrambleBytes(nullptr, 0);
}

TEST(Conversions, Latin1FromUtf8)
{
    struct Case {
        std::string utf8;
        std::string latin1;
        bool clean;
    };
    // Each valid two-byte sequence within Latin-1 becomes one byte. A complete sequence beyond
    // Latin-1 becomes a single ?. Each byte of an invalid or cut-off sequence, including an
    // overlong form, becomes its own ?. Any ? makes IsLatin1AsUtf8 false.
    const Case cases[] = {
        {"plain", "plain", true},
        {"Schlie\xC3\x9F" "en", "Schlie\xDF" "en", true},
        {"\xC2\x80\xC3\xBF", "\x80\xFF", true},
        {"\xE2\x82\xAC", "?", false},
        {"\xF0\x9F\x98\x80!", "?!", false},
        {"\xFC", "?", false},
        {"\xC3", "?", false},
        {"\xC0\xAF", "??", false},
        {"\xE2\x82", "??", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::Latin1FromUtf8(c.utf8), c.latin1) << c.utf8;
        EXPECT_EQ(util::IsLatin1AsUtf8(c.utf8), c.clean) << c.utf8;
    }
}
