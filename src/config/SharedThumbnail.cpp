#include "config/SharedThumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "util/ThumbnailCachePath.h"

namespace config {

namespace {

constexpr const char* kUriKey = "Thumb::URI";
constexpr const char* kMTimeKey = "Thumb::MTime";
constexpr const char* kSizeKey = "Thumb::Size";
constexpr const char* kSoftwareKey = "Software";
// Qt's PNG writer maps quality 0 to 100 onto deflate levels 9 to 0; 100 stores
// the rows without compressing them.
constexpr int kPngQuality = 100;
// A thumbnail file larger than this is no thumbnail.
constexpr qint64 kMostThumbnailBytes = 4 * 1024 * 1024;

bool Matches(const QImage& thumbnail, const PictureStamp& stamp)
{
    if (thumbnail.text(QString::fromLatin1(kUriKey)).toStdString() != stamp.uri)
        return false;
    bool ok = false;
    const long long mtime = thumbnail.text(QString::fromLatin1(kMTimeKey)).toLongLong(&ok);
    if (!ok || mtime != stamp.mtime)
        return false;
    // Optional, but it tells a picture rewritten within the same second apart.
    const QString size = thumbnail.text(QString::fromLatin1(kSizeKey));
    return size.isEmpty() || size.toLongLong() == stamp.size;
}

QImage ReadValid(const std::string& thumbnailPath, const PictureStamp& stamp, int mostPixels)
{
    if (thumbnailPath.empty())
        return {};
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(thumbnailPath)), "png");
    if (reader.device() && reader.device()->size() > kMostThumbnailBytes)
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > mostPixels || size.height() > mostPixels)
        return {};
    QImage thumbnail;
    if (!reader.read(&thumbnail) || !Matches(thumbnail, stamp))
        return {};
    return thumbnail;
}

// Creates `folder` with mode 0700 unless it exists; true when it is a folder now.
bool MakePrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) == 0)
        return true;
    struct stat info {};
    return errno == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

QByteArray EncodePng(QImage thumbnail, const PictureStamp& stamp)
{
    thumbnail.setText(QString::fromLatin1(kUriKey), QString::fromStdString(stamp.uri));
    thumbnail.setText(QString::fromLatin1(kMTimeKey), QString::number(stamp.mtime));
    thumbnail.setText(QString::fromLatin1(kSizeKey), QString::number(stamp.size));
    thumbnail.setText(QString::fromLatin1(kSoftwareKey), QStringLiteral("Zandoro screen saver"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Uncompressed: a photograph's thumbnail shrinks by only a quarter at the
    // fastest deflate level (27 KB instead of 37 KB at 128 x 96), while inflating
    // it made reading it back take nearly three times as long; a dialog reads
    // hundreds of them at each opening.
    writer.setQuality(kPngQuality);
    if (!writer.write(thumbnail))
        return {};
    return png;
}

}

bool StampOf(const std::string& picturePath, PictureStamp& stamp)
{
    struct stat info {};
    if (stat(picturePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp.uri = util::FileUri(picturePath);
    stamp.mtime = static_cast<long long>(info.st_mtime);
    stamp.size = static_cast<long long>(info.st_size);
    return true;
}

QImage ReadSharedThumbnail(const std::string& picturePath, const PictureStamp& stamp)
{
    for (const util::ThumbnailSize size : {util::ThumbnailSize::Normal, util::ThumbnailSize::Large}) {
        QImage thumbnail = ReadValid(util::CachedThumbnailPath(picturePath, size), stamp, util::ThumbnailPixels(size));
        if (!thumbnail.isNull())
            return thumbnail;
    }
    return {};
}

QImage NormalThumbnailOf(const QImage& picture)
{
    const int most = util::ThumbnailPixels(util::ThumbnailSize::Normal);
    if (picture.width() <= most && picture.height() <= most)
        return picture.copy();
    return picture.scaled(most, most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool WriteSharedThumbnail(const std::string& picturePath, const PictureStamp& stamp, const QImage& thumbnail)
{
    const std::string cache = util::ThumbnailCacheFolder();
    const std::string folder = util::ThumbnailSizeFolder(util::ThumbnailSize::Normal);
    const std::string target = util::CachedThumbnailPath(picturePath, util::ThumbnailSize::Normal);
    if (target.empty() || thumbnail.isNull())
        return false;
    // The user's cache folder itself may be missing too.
    const std::string userCache = cache.substr(0, cache.rfind('/'));
    if (!MakePrivateFolder(userCache) || !MakePrivateFolder(cache) || !MakePrivateFolder(folder))
        return false;
    const QByteArray png = EncodePng(thumbnail, stamp);
    if (png.isEmpty())
        return false;

    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    const std::string temporary = target + "." + suffix + ".part";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The umask may only take bits away; the file is the user's alone either way.
    const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, png);
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteSharedThumbnail(const MadeThumbnail& made)
{
    return WriteSharedThumbnail(made.picturePath, made.stamp, made.image);
}

}
