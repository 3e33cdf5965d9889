// libFuzzer target for reading the settings file. The input, after a first
// length-prefixed value, becomes the INI file of a fresh profile in a private
// XDG_CONFIG_HOME. Every setting of the table must read without failing; the
// value is then written under a key of its own and must read back byte for
// byte, and the settings read before must read the same after that write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/FuzzHome.h"

namespace {

using app::CSettingsStore;

struct Read {
    int number;
    std::string text;
    bool operator==(const Read&) const = default;
};

std::vector<Read> ReadAll()
{
    int count = 0;
    const app::SettingDef* const* all = app::Settings::All(&count);
    std::vector<Read> values;
    for (int i = 0; i < count; ++i) {
        const app::SettingDef& setting = *all[i];
        if (setting.kind == app::SettingKind::Text)
            values.push_back({0, CSettingsStore::ReadString(setting)});
        else
            values.push_back({CSettingsStore::ReadInt(setting), {}});
    }
    return values;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("XDG_CONFIG_HOME", testsupport::FuzzHome().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", testsupport::FuzzHome().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // QSettings, which writes the values, keeps the files it read in a
    // process-wide cache and reads a file again only when its size or time stamp
    // changed; two inputs of one size written within one tick of the clock would
    // look the same to it, and its write would bring back the previous input's
    // values. A file of its own per input keeps the cache out of the check.
    static unsigned long inputNumber = 0;
    CSettingsStore::SetProfileName("fuzz-settings-" + std::to_string(++inputNumber));

    FuzzedDataProvider input(data, size);
    const std::string value = input.ConsumeRandomLengthString(256);
    const std::string path = CSettingsStore::GetSettingsFilePath();
    WriteFile(path, input.ConsumeRemainingBytesAsString());

    const std::vector<Read> before = ReadAll();
    (void)CSettingsStore::GetProfileString("General", "DatabaseFolderPath", "");
    if (CSettingsStore::WriteProfileString("FuzzSection", "FuzzKey", value)) {
        if (CSettingsStore::GetProfileString("FuzzSection", "FuzzKey", "") != value)
            std::abort();
        if (ReadAll() != before)
            std::abort();
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
