/*
 * Converts between UTF-8 and single-byte ISO-8859-1 text. Convert walks the UTF-8 input one
 * well-formed sequence at a time and writes one byte per sequence. Latin1FromUtf8 and
 * IsLatin1AsUtf8 both use it and differ only in what they do when a sequence has no ISO-8859-1
 * byte. Utf8FromLatin1 goes the other way and needs no checks.
 */
#include "util/Latin1.h"

namespace util {

namespace {

bool IsContinuation(unsigned char byte)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `i` (RFC 3629), 0 when there is none.
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // Leads 0x80..0xC1 give 0, because continuation bytes cannot start a sequence and 0xC0/0xC1
    // could only start overlong two-byte forms; leads from 0xF5 up lie beyond U+10FFFF.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    // The bounds test comes before any trailing byte is read, so a sequence cut off by the end of
    // the text gives 0.
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(text[i + k])))
            return 0;
    }
    return length;
}

template <typename OnUnmappable>
std::string Convert(std::string_view utf8, OnUnmappable onUnmappable)
{
    std::string result;
    result.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t length = SequenceLength(utf8, i);
        if (length == 1) {
            result += utf8[i];
        } else if (length == 2 && static_cast<unsigned char>(utf8[i]) <= 0xC3) {
            const unsigned lead = static_cast<unsigned char>(utf8[i]) & 0x1Fu;
            const unsigned trail = static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu;
            result += static_cast<char>((lead << 6) | trail);
        } else {
            onUnmappable();
            result += '?';
        }
        // An ill-formed byte is skipped alone, so each byte after it still gets its own chance to
        // start a sequence.
        i += length == 0 ? 1 : length;
    }
    return result;
}

}

std::string Latin1FromUtf8(std::string_view utf8)
{
    return Convert(utf8, [] {});
}

bool IsLatin1AsUtf8(std::string_view utf8)
{
    bool clean = true;
    // The callback fires only for a "?" the converter makes itself; a "?" already in the input
    // leaves the result true.
    Convert(utf8, [&clean] { clean = false; });
    return clean;
}

std::string Utf8FromLatin1(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // e.g. 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte and the low six
            // into the trail byte.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

}
