/*
 * Helpers for the image tests: they read djpeg's binary PNM output into RGB bytes, compare a
 * decoded 32-bit bitmap with it, locate test data and turn a PLTextException into a code and a
 * text. DjpegReference runs djpeg through popen and hands all the bytes to ParsePpm.
 * FirstDifference then walks the bitmap and the reference row by row. DecodeBytes copies its input
 * into a heap block of exactly the input's length before decoding, so a read past the end leaves
 * the block.
 */
#include "ImageTestSupport.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "image/PLAnyPicDecoder.h"
#include "image/PLBmp.h"
#include "image/PLTextException.h"
#include "support/TempDir.h"

namespace imagetest {

namespace {

// Reads the next header number of a PNM, skipping white space and comments.
bool NextNumber(const std::string& bytes, std::size_t& at, int& value)
{
    while (at < bytes.size()) {
        const char c = bytes[at];
        // A '#' comment runs to the end of its line; the newline is then skipped as white space.
        if (c == '#') {
            while (at < bytes.size() && bytes[at] != '\n')
                ++at;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++at;
        } else {
            break;
        }
    }
    value = 0;
    const std::size_t start = at;
    // At most 9 digits are taken, so the value stays below 10^9 and fits an int.
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - start < 9)
        value = value * 10 + (bytes[at++] - '0');
    // False when no digit was found, at the end of the input or on any other byte.
    return at > start;
}

}

Ppm ParsePpm(const std::string& bytes)
{
    Ppm result;
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '5'))
        return result;
    const bool grey = bytes[1] == '5';
    std::size_t at = 2;
    int width = 0;
    int height = 0;
    int maxval = 0;
    // Only maxval 255 is accepted, so every sample is a single byte.
    if (!NextNumber(bytes, at, width) || !NextNumber(bytes, at, height) || !NextNumber(bytes, at, maxval)
        || maxval != 255)
        return result;
    // The samples start right after the single white-space byte that ends the header.
    ++at; // the single white-space byte before the samples
    const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (grey ? 1 : 3);
    if (bytes.size() < at + samples)
        return result;
    result.width = width;
    result.height = height;
    result.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < samples; ++i) {
        const auto v = static_cast<uint8_t>(bytes[at + i]);
        // A grey sample is repeated three times to give R = G = B; colour samples are copied one
        // at a time.
        result.rgb.insert(result.rgb.end(), grey ? 3 : 1, v);
    }
    return result;
}

Ppm DjpegReference(const std::string& path, const std::string& scale)
{
    const std::string scaling = scale.empty() ? "" : " -scale " + scale;
    // The path is quoted for the shell, and stderr is dropped so that only image bytes reach the
    // pipe.
    const std::string command = "djpeg -dct float -nosmooth" + scaling + " -pnm '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string bytes;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        bytes.append(buffer, n);
    pclose(pipe);
    return ParsePpm(bytes);
}

std::string FirstDifference(const PLBmp& bmp, const Ppm& reference)
{
    std::ostringstream out;
    if (bmp.GetWidth() != reference.width || bmp.GetHeight() != reference.height) {
        out << "size " << bmp.GetWidth() << "x" << bmp.GetHeight() << ", want " << reference.width << "x"
            << reference.height;
        return out.str();
    }
    if (bmp.GetBitsPerPixel() != 32)
        return "depth " + std::to_string(bmp.GetBitsPerPixel()) + ", want 32";
    for (int y = 0; y < reference.height; ++y) {
        const uint8_t* row = bmp.GetRows()[y];
        for (int x = 0; x < reference.width; ++x) {
            const uint8_t* want = reference.rgb.data() + 3 * (static_cast<std::size_t>(y) * reference.width + x);
            const uint8_t* got = row + 4 * x;
            // Bitmap bytes run blue, green, red, so got[2] is compared with the reference's red.
            if (got[2] != want[0] || got[1] != want[1] || got[0] != want[2]) {
                out << x << "," << y << ": got " << int(got[2]) << " " << int(got[1]) << " " << int(got[0])
                    << ", want " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]);
                return out.str();
            }
        }
    }
    return "";
}

std::string ImageData(const std::string& relative)
{
    return testsupport::SourcePath("tests/image/" + relative);
}

ImageError ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PLTextException& e) {
        return {e.GetCode(), e.GetText()};
    }
    return {};
}

ImageError DecodeBytes(const std::string& bytes, PLBmp& bmp, int depth)
{
    // No spare byte, not even for an empty input: new[0] is a block of no bytes.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    return ErrorOf([&] { PLAnyPicDecoder().DecodeFromMemory(exact.get(), bytes.size(), bmp, depth); });
}

}
