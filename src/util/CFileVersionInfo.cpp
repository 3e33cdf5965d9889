/*
 * Gives the running program a version block made of compiled-in constants, and every other path
 * nothing. Load fills a map keyed by the full "\StringFileInfo\..." path; GetValue builds the same
 * key to find a value.
 */
#include "util/CFileVersionInfo.h"

#include <cstdio>
#include <cstdlib>

#include "util/Folders.h"
#include "zandoro_version.h"

namespace util {

namespace {

std::string ValueKey(std::uint32_t translation, const std::string& name)
{
    char prefix[40];
    // Lowercase hex padded to eight digits: kProgramTranslation gives "\StringFileInfo\040904b0\".
    std::snprintf(prefix, sizeof(prefix), "\\StringFileInfo\\%08lx\\", static_cast<unsigned long>(translation));
    return prefix + name;
}

std::string Resolved(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return "";
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool IsProgramFile(const std::string& path)
{
    const std::string file = Resolved(path);
    // Both sides are resolved so links and relative paths still match; a path that cannot be
    // resolved gives "" and is rejected.
    return !file.empty() && file == Resolved(GetModuleFilePath());
}

}

bool CFileVersionInfo::Load(const std::string& path)
{
    // Cleared first, so a failed Load leaves nothing from an earlier one.
    m_values.clear();
    m_translation = 0;
    if (!IsProgramFile(path))
        return false;
    m_translation = kProgramTranslation;
    m_values[ValueKey(m_translation, "ProductName")] = ZANDORO_PRODUCT_NAME;
    m_values[ValueKey(m_translation, "ProductVersion")] = ZANDORO_PRODUCT_VERSION;
    // The file version repeats the product version.
    m_values[ValueKey(m_translation, "FileVersion")] = ZANDORO_PRODUCT_VERSION;
    return true;
}

std::string CFileVersionInfo::GetValue(const std::string& name, std::uint32_t translation) const
{
    if (m_values.empty())
        return "";
    auto found = m_values.find(ValueKey(translation ? translation : m_translation, name));
    return found == m_values.end() ? "" : found->second;
}

}
