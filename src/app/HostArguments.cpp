/*
 * Recognises the options of X screen-saver hosts before the plain switches are tried.
 * FindHostOptions scans every argument for the root and window-id options in their one- and
 * two-dash forms. ParseHostWindowId turns id text into a 32-bit window id. ParseHostArguments
 * weighs the host's variable against the argument to pick Hosted, Preview or None.
 * ParseStartArguments hands the arguments to ParseCommandLine only when no host option was seen.
 */
#include "app/HostArguments.h"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace app {

namespace {

// "--name" or "-name": the hosts' toolkit takes both.
bool IsOption(const std::string& argument, std::string_view name)
{
    std::string_view rest(argument);
    // The two-dash prefix is tried first, so "--root" loses both dashes, while "---root" keeps one
    // and matches nothing.
    if (rest.rfind("--", 0) == 0)
        rest.remove_prefix(2);
    else if (rest.rfind('-', 0) == 0)
        rest.remove_prefix(1);
    else
        return false;
    return rest == name;
}

// "--window-id=ID" or "-window-id=ID": the text after "=".
std::optional<std::string> AttachedValue(const std::string& argument, std::string_view name)
{
    const std::size_t equals = argument.find('=');
    // Only the text before the first "=" is tested as the option, so "--window-id=" yields an
    // empty value that ParseHostWindowId later rejects.
    if (equals == std::string::npos || !IsOption(argument.substr(0, equals), name))
        return std::nullopt;
    return argument.substr(equals + 1);
}

struct HostOptions {
    bool root = false;
    bool windowIdGiven = false;
    std::string windowId;
};

std::optional<HostOptions> FindHostOptions(const std::vector<std::string>& arguments)
{
    HostOptions options;
    bool found = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (IsOption(argument, "root")) {
            options.root = true;
            found = true;
        } else if (IsOption(argument, "window-id")) {
            options.windowIdGiven = true;
            // The ++i consumes the value so that it is not scanned as an option itself. As the
            // last argument, the option still counts as given with an empty id, which ends in
            // None. A later window-id replaces an earlier one.
            options.windowId = i + 1 < arguments.size() ? arguments[++i] : std::string();
            found = true;
        } else if (std::optional<std::string> value = AttachedValue(argument, "window-id")) {
            options.windowIdGiven = true;
            options.windowId = *value;
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    return options;
}

}

std::optional<std::uint32_t> ParseHostWindowId(const std::string& text)
{
    std::string_view digits(text);
    int base = 10;
    // The size test leaves a bare "0x" to the decimal path, where its "x" makes it invalid.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const unsigned char u = static_cast<unsigned char>(c);
        int digit = 0;
        if (std::isdigit(u))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(u))
            digit = std::tolower(u) - 'a' + 10;
        else
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so the 64-bit value never exceeds 0xFFFFFFFF * 16 + 15 and
        // cannot wrap.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // "0x0" and "000" both end here.
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<StartCommand> ParseHostArguments(const std::vector<std::string>& arguments,
                                               const char* hostWindowVariable)
{
    const std::optional<HostOptions> options = FindHostOptions(arguments);
    if (!options)
        return std::nullopt;

    // A window id the host put in its variable beats one on the command line.
    std::optional<std::uint32_t> window;
    if (hostWindowVariable)
        window = ParseHostWindowId(hostWindowVariable);
    if (!window && options->windowIdGiven)
        window = ParseHostWindowId(options->windowId);

    StartCommand command;
    if (options->root) {
        // A window-id that is given but invalid gives None rather than the root window; only its
        // absence selects window 0.
        if (!window && options->windowIdGiven)
            return command;
        command.mode = StartMode::Hosted;
        command.hostWindow = window.value_or(0);
        return command;
    }
    // Without root, an invalid or absent id leaves None, e.g. for "--window-id junk".
    if (window) {
        command.mode = StartMode::Preview;
        command.previewWindow = *window;
    }
    return command;
}

StartCommand ParseStartArguments(const std::vector<std::string>& arguments, const char* hostWindowVariable)
{
    if (std::optional<StartCommand> hosted = ParseHostArguments(arguments, hostWindowVariable))
        return *hosted;
    return ParseCommandLine(arguments);
}

}
