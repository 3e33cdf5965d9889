// The thumbnails the dialog shares with file managers through the desktop's
// thumbnail cache: what it writes, what it takes from others, what it remakes.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "ConfigTestSupport.h"
#include "config/SharedThumbnail.h"
#include "config/ThumbnailImage.h"
#include "image/PLAnyPicDecoder.h"
#include "support/TempDir.h"
#include "util/ThumbnailCachePath.h"

namespace {

using config::PictureStamp;
using util::ThumbnailSize;

// Returns only the permission bits of the path (masked with 07777), or -1 when stat fails, so a
// missing file fails the mode checks instead of matching one.
int ModeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Mostly green or mostly red, as the middle of a thumbnail shows.
bool IsGreen(QRgb pixel)
{
    return qGreen(pixel) > 150 && qRed(pixel) < 100;
}
bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 100;
}

// Each test gets its own TempDir for pictures and a decoder, which LoadThumbnail falls back to
// when no usable shared thumbnail exists.
class SharedThumbnailTest : public testing::Test {
protected:
    void SetUp() override { configtest::EnsureApplication(); }

    // A red picture of 400 x 300 and its stamp.
    std::string RedPicture(const std::string& name, PictureStamp& stamp)
    {
        // EXPECT rather than ASSERT: if the stamp cannot be taken, the failure is reported and the
        // path is still returned.
        const std::string path = dir.file(name);
        configtest::WritePicture(path, 400, 300, QColor(220, 0, 0));
        EXPECT_TRUE(config::StampOf(path, stamp));
        return path;
    }

    // A green thumbnail as a file manager would store it, with `stamp`'s keys.
    static void WriteForeignThumbnail(const std::string& picture, ThumbnailSize size, const PictureStamp& stamp)
    {
        // The cache folder may not exist yet, so the parent folders are created first. Only
        // Thumb::URI and Thumb::MTime are written, no Thumb::Size. The ASSERT ends only this
        // helper, not the calling test.
        const std::string path = util::CachedThumbnailPath(picture, size);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const int side = util::ThumbnailPixels(size);
        // Side by three quarters of the side keeps the 4:3 shape of the 400 x 300 picture.
        QImage thumbnail(side, side * 3 / 4, QImage::Format_RGB32);
        thumbnail.fill(QColor(0, 200, 0));
        thumbnail.setText("Thumb::URI", QString::fromStdString(stamp.uri));
        thumbnail.setText("Thumb::MTime", QString::number(stamp.mtime));
        ASSERT_TRUE(thumbnail.save(QString::fromStdString(path), "png"));
    }

    testsupport::TempDir dir;
    PLAnyPicDecoder decoder;
};

// The picture is red and no thumbnail exists, so LoadThumbnail must decode it and store the
// result. For example, 400 x 300 scaled to fit 128 wide gives the 128 x 96 checked below, and (64,
// 48) is its middle.
TEST_F(SharedThumbnailTest, AThumbnailWeMakeIsStoredPrivatelyWithItsKeys)
{
    PictureStamp stamp;
    const std::string picture = RedPicture("made.jpg", stamp);
    ASSERT_FALSE(config::LoadThumbnail(decoder, picture).isNull());

    const std::string stored = util::CachedThumbnailPath(picture, ThumbnailSize::Normal);
    EXPECT_EQ(ModeOf(stored), 0600);
    EXPECT_EQ(ModeOf(util::ThumbnailSizeFolder(ThumbnailSize::Normal)), 0700);
    EXPECT_EQ(ModeOf(util::ThumbnailCacheFolder()), 0700);
    const QImage thumbnail(QString::fromStdString(stored), "png");
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSize(128, 96));
    EXPECT_EQ(thumbnail.text("Thumb::URI").toStdString(), util::FileUri(picture));
    EXPECT_EQ(thumbnail.text("Thumb::MTime").toLongLong(), stamp.mtime);
    EXPECT_EQ(thumbnail.text("Thumb::Size").toLongLong(), stamp.size);
    EXPECT_TRUE(IsRed(thumbnail.pixel(64, 48)));
    // Written beside its place and renamed: nothing half-written is left.
    for (const auto& entry : std::filesystem::directory_iterator(util::ThumbnailSizeFolder(ThumbnailSize::Normal)))
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
    // The next opening reads it back.
    EXPECT_TRUE(IsRed(config::ReadSharedThumbnail(picture, stamp).pixel(64, 48)));
}

// The stored thumbnail is green while the picture is red, so a green middle proves that the
// picture was not decoded.
TEST_F(SharedThumbnailTest, AValidThumbnailOfAFileManagerIsUsedInsteadOfDecoding)
{
    for (const ThumbnailSize size : {ThumbnailSize::Normal, ThumbnailSize::Large}) {
        SCOPED_TRACE(util::ThumbnailPixels(size));
        PictureStamp stamp;
        // Each size gets its own picture name, so the second round cannot reuse the thumbnail of
        // the first.
        const std::string picture = RedPicture("foreign" + std::to_string(util::ThumbnailPixels(size)) + ".jpg", stamp);
        WriteForeignThumbnail(picture, size, stamp);
        const QImage shown = config::LoadThumbnail(decoder, picture);
        // Both the normal and the large thumbnail come back at 100 x 100, so (50, 50) is the
        // middle whatever the stored size.
        ASSERT_EQ(shown.size(), QSize(100, 100));
        EXPECT_TRUE(IsGreen(shown.pixel(50, 50)));
    }
}

// Each case writes a thumbnail whose keys differ from the picture's real stamp: the modification
// time is one second earlier, or the URI has an extra character.
TEST_F(SharedThumbnailTest, AThumbnailThatNoLongerMatchesItsPictureIsRemade)
{
    struct Case {
        const char* name;
        void (*spoil)(PictureStamp&);
    };
    const Case cases[] = {
        {"older picture", [](PictureStamp& s) { s.mtime -= 1; }},
        {"another file", [](PictureStamp& s) { s.uri += "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureStamp stamp;
        const std::string picture = RedPicture(std::string(c.name) + ".jpg", stamp);
        PictureStamp spoilt = stamp;
        c.spoil(spoilt);
        WriteForeignThumbnail(picture, ThumbnailSize::Normal, spoilt);
        // A null image means the stale thumbnail was rejected. LoadThumbnail then decodes the red
        // picture, and the rewritten cache entry carries the real modification time.
        EXPECT_TRUE(config::ReadSharedThumbnail(picture, stamp).isNull());
        EXPECT_TRUE(IsRed(config::LoadThumbnail(decoder, picture).pixel(50, 50)));
        const QImage remade = config::ReadSharedThumbnail(picture, stamp);
        ASSERT_FALSE(remade.isNull());
        EXPECT_EQ(remade.text("Thumb::MTime").toLongLong(), stamp.mtime);
    }
}

// Only the size key differs from the stored thumbnail (same second, one more byte), and that alone
// must make ReadSharedThumbnail reject it.
TEST_F(SharedThumbnailTest, ARewrittenPictureOfAnotherSizeIsKnownByItsSizeKey)
{
    PictureStamp stamp;
    const std::string picture = RedPicture("rewritten.jpg", stamp);
    ASSERT_FALSE(config::LoadThumbnail(decoder, picture).isNull());
    PictureStamp rewritten = stamp;
    rewritten.size += 1; // the same second, other bytes
    EXPECT_TRUE(config::ReadSharedThumbnail(picture, rewritten).isNull());
}

}
