/*
 * Builds the paths where the shared thumbnail cache keeps a picture's thumbnails. FileUri makes
 * the absolute, percent-encoded URI. CachedThumbnailPath hashes that URI with Md5Hex and puts
 * "<digest>.png" in the size's folder; ThumbnailSizeFolder builds that folder on
 * ThumbnailCacheFolder, which rests on the per-user cache folder. An empty cache folder passes
 * through each step as an empty result, and RemoveCachedThumbnails then deletes nothing.
 */
#include "util/ThumbnailCachePath.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "util/Folders.h"
#include "util/Md5.h"

namespace util {

namespace {

// RFC 3986 path characters left as they are; every other byte is percent-encoded.
bool KeptInUri(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // The zero test is needed because strchr also finds the terminating zero byte of its set.
    return c != '\0' && std::strchr("-._~/!$&'()*+,=:@", c) != nullptr;
}

std::string CurrentFolder()
{
    // getcwd with a null buffer and size 0 allocates a buffer of the needed size, and the
    // unique_ptr hands it back to free.
    std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
    // When the current folder cannot be read, "/" stands in so that the URI stays absolute.
    return folder ? std::string(folder.get()) : std::string("/");
}

}

int ThumbnailPixels(ThumbnailSize size)
{
    return size == ThumbnailSize::Large ? 256 : 128;
}

std::string FileUri(const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        const std::string folder = CurrentFolder();
        absolute = folder + (folder.back() == '/' ? "" : "/") + path;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + absolute.size());
    for (const char byte : absolute) {
        const auto c = static_cast<unsigned char>(byte);
        if (KeptInUri(c)) {
            uri += byte;
            continue;
        }
        uri += '%';
        uri += kHex[c >> 4];
        uri += kHex[c & 0x0f];
    }
    return uri;
}

std::string ThumbnailCacheFolder()
{
    const std::string cache = GetTempFolder();
    // GetTempFolder ends in a slash, so "thumbnails" is appended directly.
    return cache.empty() ? std::string() : cache + "thumbnails";
}

std::string ThumbnailSizeFolder(ThumbnailSize size)
{
    const std::string cache = ThumbnailCacheFolder();
    if (cache.empty())
        return {};
    return cache + (size == ThumbnailSize::Large ? "/large" : "/normal");
}

std::string CachedThumbnailPath(const std::string& picturePath, ThumbnailSize size)
{
    const std::string folder = ThumbnailSizeFolder(size);
    if (folder.empty())
        return {};
    return folder + "/" + Md5Hex(FileUri(picturePath)) + ".png";
}

void RemoveCachedThumbnails(const std::string& picturePath)
{
    for (const ThumbnailSize size : {ThumbnailSize::Normal, ThumbnailSize::Large}) {
        const std::string thumbnail = CachedThumbnailPath(picturePath, size);
        // unlink's result is ignored, so a thumbnail that was never made is no fault.
        if (!thumbnail.empty())
            unlink(thumbnail.c_str());
    }
}

}
