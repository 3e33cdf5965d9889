#include "online/PictureNames.h"

#include <algorithm>
#include <cctype>

namespace online {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

bool IsSafe(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (std::isalnum(byte) || c == '-' || c == '_' || c == '.');
}

bool HasPictureExtension(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* extension : {".jpg", ".jpeg", ".bmp"}) {
        const std::string ext = extension;
        if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    }
    return false;
}

std::string MakeSafe(const std::string& raw)
{
    std::string safe;
    for (char c : raw) {
        const char mapped = IsSafe(c) ? c : '_';
        if (mapped == '.' && !safe.empty() && safe.back() == '.')
            continue;
        safe += mapped;
    }
    const std::size_t start = safe.find_first_not_of("._");
    if (start == std::string::npos)
        return {};
    safe.erase(0, start);
    if (safe.size() > kMaxNameBytes) {
        const std::size_t dot = safe.rfind('.');
        const std::string extension = dot != std::string::npos && safe.size() - dot <= 8 ? safe.substr(dot) : "";
        safe = safe.substr(0, kMaxNameBytes - extension.size()) + extension;
    }
    return safe;
}

}

std::string PictureAddress(const std::string& base, const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return base + name;
    return base + dir + (dir.back() == '/' ? "" : "/") + name;
}

std::string LocalPictureName(const std::string& address)
{
    const std::size_t slash = address.rfind('/');
    const std::string file = slash == std::string::npos ? address : address.substr(slash + 1);
    std::string rest = address;
    const std::string needle = "/" + file;
    for (std::size_t at; !file.empty() && (at = rest.find(needle)) != std::string::npos;)
        rest.erase(at, needle.size());
    const std::size_t folderSlash = rest.rfind('/');
    const std::string folder = folderSlash == std::string::npos ? rest : rest.substr(folderSlash + 1);
    const std::string name = MakeSafe(folder + "_" + file);
    return HasPictureExtension(name) ? name : std::string();
}

}
