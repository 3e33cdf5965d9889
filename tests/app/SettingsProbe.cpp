// A second process for the settings tests: reads or writes one value of a profile
// and prints what it read, so a test sees what another process would see.
//   settings_probe PROFILE read-int SECTION KEY DEFAULT
//   settings_probe PROFILE read-string SECTION KEY HEXDEFAULT
//   settings_probe PROFILE write-int SECTION KEY VALUE
//   settings_probe PROFILE write-string SECTION KEY HEXVALUE
// Texts travel as hexadecimal so any byte string survives the command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CSettingsStore.h"

namespace {

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

}

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    using app::CSettingsStore;
    CSettingsStore::SetProfileName(argv[1]);
    const std::string operation = argv[2];
    const std::string section = argv[3];
    const std::string key = argv[4];
    const std::string argument = argv[5];
    if (operation == "read-int") {
        std::printf("%d\n", CSettingsStore::GetProfileInt(section, key, std::atoi(argument.c_str())));
    } else if (operation == "read-string") {
        std::printf("%s\n", ToHex(CSettingsStore::GetProfileString(section, key, FromHex(argument))).c_str());
    } else if (operation == "write-int") {
        return CSettingsStore::WriteProfileInt(section, key, std::atoi(argument.c_str())) ? 0 : 1;
    } else if (operation == "write-string") {
        return CSettingsStore::WriteProfileString(section, key, FromHex(argument)) ? 0 : 1;
    } else {
        return 2;
    }
    return 0;
}
