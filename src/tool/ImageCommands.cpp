/*
 * Runs zandoro-tool's image commands: decode, resize, crop and fit. Each Run function splits its
 * arguments with Split and checks their count and numbers before it opens any file. It then
 * decodes the input (at 32 bits, except for decode's own --depth), applies at most one filter and
 * writes BMP, printing "IN -> OUT: W x H, B bits". Library errors arrive as PLTextException; like
 * argument errors, they go through Fail, which prints one line on standard error and returns 2.
 */
#include "tool/ImageCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLBmpEncoder.h"
#include "image/PLFilterCrop.h"
#include "image/PLFilterResizeBilinear.h"
#include "image/PLFilterResizeGaussian.h"
#include "image/PLFitSize.h"
#include "image/PLTextException.h"

namespace {

// The exit code of every failure in this file, usage errors included.
constexpr int kFailure = 2;

int Fail(const std::string& message)
{
    // Trailing line breaks are dropped and inner ones turned into spaces, so a library message
    // over several lines still prints as one. For example, "bad\nfile\n" prints as "bad file".
    std::string line = message;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line) {
        if (c == '\n')
            c = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return kFailure;
}

std::optional<int32_t> ParseInt(const std::string& text)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or '+', and ptr must reach the end, so "12px", " 12" and
    // "" are all refused. A value beyond int32_t gives result_out_of_range and is refused as well.
    // "-3" parses, so callers check the sign themselves.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    // The same whole-string rule applies to floating point, so "1.5" and "2e1" parse but "1.5x"
    // does not.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Positional arguments and "--name value" options, in any order after the command.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    std::string error;

    // Searches in order and returns the first value stored under `name`, so a repeated option
    // keeps its first value. It returns null when the option was not given.
    const std::string* Option(const std::string& name) const
    {
        for (const auto& [key, value] : options) {
            if (key == name)
                return &value;
        }
        return nullptr;
    }
};

Arguments Split(const std::vector<std::string>& args, std::initializer_list<const char*> known)
{
    Arguments result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Anything that does not start with "--", and a bare "--" itself, is positional. This way
        // a negative crop edge such as "-5" stays positional.
        if (args[i].rfind("--", 0) != 0 || args[i].size() == 2) {
            result.positional.push_back(args[i]);
            continue;
        }
        bool isKnown = false;
        for (const char* name : known)
            isKnown = isKnown || args[i] == name;
        // Only names listed in `known` are accepted, and each needs a following value. The first
        // bad option stops the scan with `error` set, and whatever was parsed up to that point is
        // kept.
        if (!isKnown || i + 1 >= args.size()) {
            result.error = "unknown option or missing value: " + args[i];
            return result;
        }
        result.options.emplace_back(args[i], args[i + 1]);
        // Steps over the value just consumed, so in "--depth 0" the 0 is never taken as
        // positional.
        ++i;
    }
    return result;
}

// Used for the success line, for example "640 x 480, 32 bits".
std::string Describe(const PLBmp& bmp)
{
    return std::to_string(bmp.GetWidth()) + " x " + std::to_string(bmp.GetHeight()) + ", "
        + std::to_string(bmp.GetBitsPerPixel()) + " bits";
}

void Decode(const std::string& path, PLBmp& bmp, int depth)
{
    PLAnyPicDecoder decoder;
    decoder.DecodeFromFile(path, bmp, depth);
}

void Write(const std::string& path, const PLBmp& bmp)
{
    PLBmpEncoder encoder;
    encoder.EncodeToFile(path, bmp);
}

int Succeed(const std::string& in, const std::string& out, const PLBmp& bmp)
{
    std::printf("%s -> %s: %s\n", in.c_str(), out.c_str(), Describe(bmp).c_str());
    return 0;
}

}

int RunDecode(const std::vector<std::string>& args)
{
    const Arguments a = Split(args, {"--depth"});
    // Exactly IN and OUT must be positional; an option error also gets this usage line.
    if (!a.error.empty() || a.positional.size() != 2)
        return Fail("usage: zandoro-tool decode IN OUT.bmp [--depth 0|32]");
    int depth = 32;
    if (const std::string* value = a.Option("--depth")) {
        const std::optional<int32_t> parsed = ParseInt(*value);
        // Only 0 (the picture's own depth) or 32 is accepted; anything else, "16" included, fails
        // before any file is read.
        if (!parsed || (*parsed != 0 && *parsed != 32))
            return Fail("decode: --depth must be 0 or 32");
        depth = *parsed;
    }
    try {
        PLAnyBmp bmp;
        Decode(a.positional[0], bmp, depth);
        Write(a.positional[1], bmp);
        return Succeed(a.positional[0], a.positional[1], bmp);
    } catch (const PLTextException& e) {
        return Fail(e.GetText());
    }
}

int RunResize(const std::vector<std::string>& args)
{
    const Arguments a = Split(args, {"--filter", "--radius"});
    if (!a.error.empty() || a.positional.size() != 4)
        return Fail("usage: zandoro-tool resize IN OUT.bmp WIDTH HEIGHT [--filter bilinear|gaussian] [--radius R]");
    const std::optional<int32_t> width = ParseInt(a.positional[2]);
    const std::optional<int32_t> height = ParseInt(a.positional[3]);
    if (!width || !height || *width <= 0 || *height <= 0)
        return Fail("resize: WIDTH and HEIGHT must be positive whole numbers");
    const std::string* filterName = a.Option("--filter");
    // When --filter is absent, bilinear is used; any name other than bilinear or gaussian fails
    // below.
    const bool gaussian = filterName != nullptr && *filterName == "gaussian";
    if (filterName != nullptr && !gaussian && *filterName != "bilinear")
        return Fail("resize: --filter must be bilinear or gaussian");
    // --radius is parsed whatever the filter, so a malformed radius fails even with bilinear,
    // where the value is not passed on.
    double radius = 1.0;
    if (const std::string* value = a.Option("--radius")) {
        const std::optional<double> parsed = ParseDouble(*value);
        if (!parsed)
            return Fail("resize: --radius must be a number");
        radius = *parsed;
    }
    try {
        PLAnyBmp source;
        // The input is always decoded at 32 bits, so each filter gets 32-bit input whatever the
        // file's own depth.
        Decode(a.positional[0], source, 32);
        PLAnyBmp result;
        if (gaussian)
            PLFilterResizeGaussian(*width, *height, radius).Apply(source, result);
        else
            PLFilterResizeBilinear(*width, *height).Apply(source, result);
        Write(a.positional[1], result);
        return Succeed(a.positional[0], a.positional[1], result);
    } catch (const PLTextException& e) {
        return Fail(e.GetText());
    }
}

int RunCrop(const std::vector<std::string>& args)
{
    const Arguments a = Split(args, {});
    if (!a.error.empty() || a.positional.size() != 6)
        return Fail("usage: zandoro-tool crop IN OUT.bmp LEFT TOP RIGHT BOTTOM");
    // The edges are filled in the order LEFT, TOP, RIGHT, BOTTOM. Negative values parse, and
    // nothing here checks them against the picture's size.
    int32_t edges[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int32_t> parsed = ParseInt(a.positional[2 + static_cast<std::size_t>(i)]);
        if (!parsed)
            return Fail("crop: LEFT TOP RIGHT BOTTOM must be whole numbers");
        edges[i] = *parsed;
    }
    try {
        PLAnyBmp source;
        Decode(a.positional[0], source, 32);
        PLAnyBmp result;
        PLFilterCrop(edges[0], edges[1], edges[2], edges[3]).Apply(source, result);
        Write(a.positional[1], result);
        return Succeed(a.positional[0], a.positional[1], result);
    } catch (const PLTextException& e) {
        return Fail(e.GetText());
    }
}

int RunFit(const std::vector<std::string>& args)
{
    const Arguments a = Split(args, {});
    if (!a.error.empty() || a.positional.size() != 4)
        return Fail("usage: zandoro-tool fit IN OUT.bmp BOXWIDTH BOXHEIGHT");
    const std::optional<int32_t> boxWidth = ParseInt(a.positional[2]);
    const std::optional<int32_t> boxHeight = ParseInt(a.positional[3]);
    if (!boxWidth || !boxHeight || *boxWidth <= 0 || *boxHeight <= 0)
        return Fail("fit: BOXWIDTH and BOXHEIGHT must be positive whole numbers");
    try {
        PLAnyBmp source;
        Decode(a.positional[0], source, 32);
        // The slideshow's rule with its default settings: shrink to fit keeping the
        // proportions, never enlarge.
        const PLPoint size{source.GetWidth(), source.GetHeight()};
        const PLPoint fitted = PLFitSize(size, {*boxWidth, *boxHeight}, PLEnlarge::Never);
        // When the fitted size equals the original, the decoded picture is written unchanged and
        // no resize runs.
        if (fitted == size) {
            Write(a.positional[1], source);
            return Succeed(a.positional[0], a.positional[1], source);
        }
        PLAnyBmp result;
        // Only the bilinear filter is used here, at the fitted size.
        PLFilterResizeBilinear(fitted.x, fitted.y).Apply(source, result);
        Write(a.positional[1], result);
        return Succeed(a.positional[0], a.positional[1], result);
    } catch (const PLTextException& e) {
        return Fail(e.GetText());
    }
}
