/*
 * Turns the switches a screen-saver host passes into a StartCommand. ParseCommandLine tests the
 * first argument with ArgumentMatches in a fixed order: configuration, then preview, then saver.
 * When nothing matches it keeps the default None. ArgumentText feeds the "c anywhere" test,
 * ParseWindowId checks the preview id, and nothing is kept between calls.
 */
#include "app/CommandLine.h"

#include <cctype>

#include "util/Conversions.h"

namespace app {

namespace {

// Bytes are lower-cased through unsigned char so that values above 127 never reach tolower as
// negatives; {"/S", "Cfg"} gives "/s cfg".
std::string ArgumentText(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text += ' ';
        text += argument;
    }
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The host passes the window id in decimal; the leading number counts, as with
// atol. X window ids are 32-bit, so anything else is no window.
bool ParseWindowId(const std::string& text, std::uint32_t* id)
{
    if (text.empty())
        return false;
    const long long value = util::ParseLong(text);
    // Rejects 0 and negatives as well as ids beyond 32 bits: 4294967295 passes, 4294967296 does
    // not.
    if (value <= 0 || value > 0xFFFFFFFFLL)
        return false;
    *id = static_cast<std::uint32_t>(value);
    return true;
}

}

bool ArgumentMatches(const std::string& argument, char letter)
{
    std::string_view rest(argument);
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '/'))
        rest.remove_prefix(1);
    // For an argument of only "-" or "/", rest is empty and the size test keeps front() from being
    // read; "--s" keeps one dash and fails.
    return rest.size() == 1
        && std::tolower(static_cast<unsigned char>(rest.front())) == std::tolower(static_cast<unsigned char>(letter));
}

StartCommand ParseCommandLine(const std::vector<std::string>& arguments)
{
    StartCommand command;
    // {"/s", "cfg"} ends here, because its joined text holds a "c" even though the first argument
    // is the saver switch.
    if (arguments.empty() || ArgumentMatches(arguments[0], 'c')
        || ArgumentText(arguments).find('c') != std::string::npos) {
        command.mode = StartMode::Configuration;
        return command;
    }
    // A "p" whose id fails keeps None instead of falling through to the saver test.
    if (ArgumentMatches(arguments[0], 'p')) {
        if (arguments.size() >= 2 && ParseWindowId(arguments[1], &command.previewWindow))
            command.mode = StartMode::Preview;
        return command;
    }
    if (ArgumentMatches(arguments[0], 's'))
        command.mode = StartMode::Saver;
    return command;
}

}
