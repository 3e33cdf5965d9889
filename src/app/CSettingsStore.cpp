/*
 * Reads the profile's settings from an INI file in the per-user configuration folder, without Qt.
 * Each read builds the file path from ConfigFolder, the key and the profile name. It then has
 * CIniSettingsReader parse the file afresh and turns the found value into an int or a text. When
 * the value is missing or unusable, it falls back to the caller's default or the table's. The
 * profile name is one process-wide text, taken from the running program file on first use and
 * replaced only by a valid SetProfileName.
 */
#include "app/CSettingsStore.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "app/CIniSettingsReader.h"
#include "util/Folders.h"

namespace app {

namespace {

constexpr const char* kRegistryKey = "Velmora";
constexpr const char* kFallbackProfile = "zandoro-saver";

std::string& ProfileName()
{
    // Initialized once on the first call, which C++ makes thread-safe. A program path with an
    // empty base name falls back to kFallbackProfile.
    static std::string name = [] {
        std::string fromProgram = CSettingsStore::ProfileNameOf(util::GetLongModuleFilePath());
        return fromProgram.empty() ? std::string(kFallbackProfile) : fromProgram;
    }();
    return name;
}

// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config (the root
// folder standing in for a home folder that is not set).
std::string ConfigFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] != '\0')
        return configHome;
    const char* home = std::getenv("HOME");
    // With HOME unset or empty, the result is "/.config", because the root path's own slash is
    // dropped to avoid "//".
    const std::string homeFolder = home && home[0] != '\0' ? home : "/";
    return (homeFolder == "/" ? std::string() : homeFolder) + "/.config";
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A whole decimal number between blanks, optionally signed, that fits an int.
std::optional<int> ParseInt(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    // from_chars accepts no '+', so one is skipped here; "+-5" keeps its '+' and fails.
    if (begin < end && text[begin] == '+' && begin + 1 < end && text[begin + 1] != '-')
        ++begin;
    int number = 0;
    const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, number);
    // Rejects empty text, values outside int (result_out_of_range) and trailing characters. For
    // example, " 42 " gives 42, while "4x" and "" give nullopt.
    if (begin == end || error != std::errc() || stop != text.data() + end)
        return std::nullopt;
    return number;
}

std::optional<CIniSettingsReader::Value> Find(const std::string& section, const std::string& key)
{
    return CIniSettingsReader::Find(CSettingsStore::GetSettingsFilePath(), section, key);
}

}

std::string CSettingsStore::ProfileNameOf(const std::string& programPath)
{
    // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    std::string name = programPath.substr(programPath.rfind('/') + 1);
    // Only the last dot counts: "a.b.c" keeps "a.b", and ".hidden" becomes empty.
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void CSettingsStore::SetProfileName(const std::string& profileName)
{
    // The name becomes a file name: it must not lead out of the maker's folder.
    if (profileName.empty() || profileName.find('/') != std::string::npos || profileName == "." ||
        profileName == "..")
        return;
    ProfileName() = profileName;
}

std::string CSettingsStore::GetProfileName()
{
    return ProfileName();
}

std::string CSettingsStore::GetRegistryKey()
{
    return kRegistryKey;
}

std::string CSettingsStore::GetSettingsFilePath()
{
    return ConfigFolder() + "/" + kRegistryKey + "/" + ProfileName() + ".conf";
}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& key, int defaultValue)
{
    const std::optional<CIniSettingsReader::Value> value = Find(section, key);
    // A Bytes value is parsed from its raw bytes too; an Other value never gives a number.
    if (!value || value->kind == CIniSettingsReader::Value::Kind::Other)
        return defaultValue;
    return ParseInt(value->bytes).value_or(defaultValue);
}

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue)
{
    const std::optional<CIniSettingsReader::Value> value = Find(section, key);
    // A value written as a list (by hand: a=1,2) is not a text.
    if (!value || value->kind == CIniSettingsReader::Value::Kind::Other)
        return defaultValue;
    return value->bytes;
}

int CSettingsStore::ReadInt(const SettingDef& setting)
{
    return GetProfileInt(setting.section, setting.key, setting.intDefault());
}

bool CSettingsStore::ReadFlag(const SettingDef& setting)
{
    // Any nonzero number, negative ones included, is true; an unparsable value gives the table's
    // default.
    return ReadInt(setting) != 0;
}

std::string CSettingsStore::ReadString(const SettingDef& setting)
{
    return GetProfileString(setting.section, setting.key, setting.textDefault());
}

}
