/*
 * Turns a picture's download address into a file name for the image folder. RawName builds folder
 * and file name, and MakeSafe maps unsafe bytes and shortens the result. SafeName rejects overlong
 * addresses and names without a picture extension. When making the name safe changed it, WithHash
 * adds an address hash so different addresses stay apart.
 */
#include "online/PictureNames.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace online {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

bool IsSafe(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are rejected before isalnum, so no locale can admit them.
    return byte < 0x80 && (std::isalnum(byte) || c == '-' || c == '_' || c == '.');
}

bool HasPictureExtension(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* extension : {".jpg", ".jpeg", ".bmp"}) {
        const std::string ext = extension;
        // The strict > requires a non-empty stem, so ".jpg" alone is not a picture name.
        if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    }
    return false;
}

std::string MakeSafe(const std::string& raw)
{
    std::string safe;
    safe.reserve(raw.size());
    for (char c : raw) {
        const char mapped = IsSafe(c) ? c : '_';
        // Only consecutive dots merge; runs of "_" from replaced bytes stay as they are.
        if (mapped == '.' && !safe.empty() && safe.back() == '.')
            continue;
        safe += mapped;
    }
    // "..a//b..jpg" becomes ".a__b.jpg" in the loop and "a__b.jpg" after the leading dot is
    // stripped.
    const std::size_t start = safe.find_first_not_of("._");
    if (start == std::string::npos)
        return {};
    safe.erase(0, start);
    if (safe.size() > kMaxNameBytes) {
        const std::size_t dot = safe.rfind('.');
        // The part from the last dot is kept only when it is at most 8 bytes including the dot. A
        // 250-byte name ending ".jpeg" keeps its first 195 bytes plus ".jpeg".
        const std::string extension = dot != std::string::npos && safe.size() - dot <= 8 ? safe.substr(dot) : "";
        safe = safe.substr(0, kMaxNameBytes - extension.size()) + extension;
    }
    return safe;
}

// Folder name, "_", file name, as the address gives them. "/" + file name never
// overlaps itself (its only "/" is its first byte), so taking out every
// occurrence, including those that only form once others are gone, comes to the
// same in any order: here in one pass, dropping an occurrence as soon as the
// text built so far ends in one.
std::string RawName(const std::string& address)
{
    const std::size_t slash = address.rfind('/');
    // With no "/" the whole address is the file name, nothing is removed, and "abc.jpg" gives
    // "abc.jpg_abc.jpg".
    const std::string file = slash == std::string::npos ? address : address.substr(slash + 1);
    const std::string needle = "/" + file;
    std::string rest;
    rest.reserve(address.size());
    std::vector<std::size_t> slashes; // positions of the "/" in `rest`
    for (char c : address) {
        if (c == '/')
            slashes.push_back(rest.size());
        rest += c;
        // An address ending in "/" has an empty file name; its name comes out "_", which MakeSafe
        // empties.
        if (file.empty() || slashes.empty())
            continue;
        const std::size_t last = slashes.back();
        // For ".../2004/abc.jpg" the text "/abc.jpg" is removed as soon as it completes, leaving
        // ".../2004" and the folder "2004".
        if (rest.size() - last == needle.size() && rest.compare(last, needle.size(), needle) == 0) {
            rest.resize(last);
            slashes.pop_back();
        }
    }
    const std::size_t folderSlash = rest.rfind('/');
    const std::string folder = folderSlash == std::string::npos ? rest : rest.substr(folderSlash + 1);
    return folder + "_" + file;
}

// FNV-1a: stable across runs and builds, unlike std::hash.
std::string ShortHash(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char hex[9];
    // Eight hex digits plus the terminating zero fill the 9-byte buffer exactly.
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return hex;
}

std::string WithHash(const std::string& safe, const std::string& address)
{
    // Callers pass only names that passed HasPictureExtension, so a dot is always present.
    const std::size_t dot = safe.rfind('.');
    std::string base = safe.substr(0, dot);
    const std::string extension = safe.substr(dot);
    const std::string tag = "-" + ShortHash(address);
    if (base.size() + tag.size() + extension.size() > kMaxNameBytes)
        base.resize(kMaxNameBytes - tag.size() - extension.size());
    return base + tag + extension;
}

// The safe name, and whether making it safe changed any byte.
std::string SafeName(const std::string& address, bool& changed)
{
    changed = false;
    if (address.size() > kMaxPictureAddressLength)
        return {};
    const std::string raw = RawName(address);
    const std::string safe = MakeSafe(raw);
    if (!HasPictureExtension(safe))
        return {};
    // The comparison with the raw name decides whether LocalPictureName adds a hash.
    changed = safe != raw;
    return safe;
}

}

std::string PictureAddress(const std::string& base, const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return base + name;
    // A dir already ending in "/" gets no second one.
    return base + dir + (dir.back() == '/' ? "" : "/") + name;
}

std::string LocalPictureName(const std::string& address)
{
    bool changed = false;
    const std::string safe = SafeName(address, changed);
    // A name that needed no change stays plain, so the same address always maps to the same file.
    if (safe.empty() || !changed)
        return safe;
    return WithHash(safe, address);
}

std::string HashedPictureName(const std::string& address)
{
    bool changed = false;
    const std::string safe = SafeName(address, changed);
    // Always hashed, even when nothing changed, giving a second name for the same picture.
    return safe.empty() ? safe : WithHash(safe, address);
}

}
