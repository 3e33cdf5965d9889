/*
 * Checks the MD5 hex digest against known digests, the file URI built from a path, and the
 * thumbnail cache path. The expected values show that the cache path is the URI's digest plus
 * .png, in a folder named after the size.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "util/Md5.h"
#include "util/ThumbnailCachePath.h"

namespace {

TEST(Md5, MatchesTheReferenceDigestsAcrossTheBlockBoundaries)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    // The last case holds bytes above 0x7F and a NUL and is built with an explicit length of 3, so
    // the input must be handled as raw bytes, not as a C string.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        // 55 and 56 bytes: the length still fits the first padding block, then no longer.
        {std::string("1234567890123456789012345678901234567890123456789012345"), "c9ccf168914a1bcfc3229f1948e67da0"},
        {std::string("12345678901234567890123456789012345678901234567890123456"), "49f193adce178490e34d1b3a4ec0064c"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("\xFF\x00\x80", 3), "60cdccd4000580a3c394b8ad6ea9b899"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(util::Md5Hex(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(ThumbnailCachePath, FileUrisEscapeWhatAPathSegmentMayNotHold)
{
    struct Case {
        const char* path;
        const char* uri;
    };
    // Unreserved characters, the listed sub-delimiters, the colon and the at sign are kept. Space,
    // percent, semicolon, hash, question mark, the quote and the other listed characters become
    // upper-case percent escapes, and each byte above 0x7F is escaped on its own.
    const Case cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/a b/100%;#?.jpg", "file:///a%20b/100%25%3B%23%3F.jpg"},
        {"/x/Gr\xC3\xBC\xC3\x9F" "e.jpg", "file:///x/Gr%C3%BC%C3%9Fe.jpg"},
        {"/k/a-b_c.d~e!$&'()*+,=:@.jpg", "file:///k/a-b_c.d~e!$&'()*+,=:@.jpg"},
        {"/q/\"<>[]\\^`{|}.jpg", "file:///q/%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(util::FileUri(c.path), c.uri);

    // A relative path is made absolute against the current folder first, so both forms give the
    // same URI. getcwd with a null buffer allocates, hence the free.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    const std::string folder = cwd;
    std::free(cwd);
    EXPECT_EQ(util::FileUri("pic.jpg"), util::FileUri(folder + "/pic.jpg"));
}

TEST(ThumbnailCachePath, ThumbnailsAreNamedAfterTheUrisDigestInTheirSizesFolder)
{
    // The variable is changed only for this test and set back afterwards, because other tests read
    // it. A variable that was unset before comes back as an empty one.
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_CACHE_HOME", "/cache/home", 1);
    EXPECT_EQ(util::CachedThumbnailPath("/home/jens/photos/me.png", util::ThumbnailSize::Normal),
              "/cache/home/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(util::CachedThumbnailPath("/home/jens/photos/me.png", util::ThumbnailSize::Large),
              "/cache/home/thumbnails/large/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(util::ThumbnailPixels(util::ThumbnailSize::Normal), 128);
    EXPECT_EQ(util::ThumbnailPixels(util::ThumbnailSize::Large), 256);
    setenv("XDG_CACHE_HOME", before.c_str(), 1);
}

}
