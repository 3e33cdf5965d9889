#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace util {

// Reads the version block of a program file: named string values such as
// "ProductName" and "ProductVersion" (four numbers with commas: "1, 0, 0, 0"),
// grouped by translation. Here the only file with a version block is the running
// program itself, whose block is compiled in from the project version.
class CFileVersionInfo {
public:
    // The translation of the compiled-in block: US English (0x0409) in the upper
    // 16 bits, the Unicode code page (1200) in the lower.
    static constexpr std::uint32_t kProgramTranslation = 0x040904B0;

    // Takes the block of the file at `path` and its first translation. False, with
    // nothing held, when the file has no version block (any file but the program).
    bool Load(const std::string& path);
    // The value "\StringFileInfo\<translation as %08lx>\<name>" of the block, with
    // the loaded translation when 0 is given; empty before a successful Load or when
    // there is no such value.
    std::string GetValue(const std::string& name, std::uint32_t translation = 0) const;
    // The loaded translation; 0 before a successful Load.
    std::uint32_t GetTranslation() const { return m_translation; }

private:
    std::map<std::string, std::string> m_values;
    std::uint32_t m_translation = 0;
};

}
