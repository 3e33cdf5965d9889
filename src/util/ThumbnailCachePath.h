#pragma once

#include <string>

namespace util {

// Where the desktop's shared thumbnail cache keeps the thumbnail of a file (the
// freedesktop thumbnail managing standard): a PNG named after the MD5 digest of
// the file's URI, in the folder of its size under $XDG_CACHE_HOME/thumbnails.
// Every program that shows thumbnails (file managers, this one) reads and writes
// the same files, so whoever deletes a picture removes its thumbnails too.

enum class ThumbnailSize {
    Normal, // at most 128 x 128 pixels
    Large,  // at most 256 x 256 pixels
};

// The longest side a thumbnail of `size` may have.
int ThumbnailPixels(ThumbnailSize size);

// The file's URI as the cache spells it: "file://" and the absolute path with
// every byte outside the unreserved characters and "/!$&'()*+,=:@" percent-encoded.
// A relative path is taken from the current folder.
std::string FileUri(const std::string& path);

// The cache's own folder ($XDG_CACHE_HOME/thumbnails, by default
// ~/.cache/thumbnails), without a trailing slash; "" when there is no home.
std::string ThumbnailCacheFolder();

// The size's folder of the cache ("normal" or "large" in ThumbnailCacheFolder).
std::string ThumbnailSizeFolder(ThumbnailSize size);

// Where the thumbnail of `picturePath` in `size` is kept; "" when there is no cache
// folder.
std::string CachedThumbnailPath(const std::string& picturePath, ThumbnailSize size);

// Removes the cached thumbnails of `picturePath` in every size; for a picture that
// was deleted. Missing ones are no fault.
void RemoveCachedThumbnails(const std::string& picturePath);

}
