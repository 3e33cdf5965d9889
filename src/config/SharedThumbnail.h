#pragma once

#include <string>

#include <QImage>

namespace config {

// The thumbnails the configuration dialog shares with file managers, in the
// desktop's thumbnail cache (util/ThumbnailCachePath.h says where): PNG files that
// name their picture in the text keys Thumb::URI and Thumb::MTime. A thumbnail
// counts only while both still match the picture file, and Thumb::Size too where
// it is given. Any thread.

// The picture file as the cache records it.
struct PictureStamp {
    std::string uri;
    long long mtime = 0; // seconds since the epoch
    long long size = 0;  // bytes
};

// A shared thumbnail made for the picture at `picturePath` and not stored yet.
struct MadeThumbnail {
    std::string picturePath;
    PictureStamp stamp;
    QImage image;
};

// The stamp of the regular file at `picturePath`; false when there is none.
bool StampOf(const std::string& picturePath, PictureStamp& stamp);

// The cached thumbnail of `picturePath` that still matches `stamp`: the normal
// size first, then the large one. A null image when neither is there or valid.
QImage ReadSharedThumbnail(const std::string& picturePath, const PictureStamp& stamp);

// `picture` scaled down, proportions kept, to fit the normal size's square; a
// picture that fits already is kept as it is.
QImage NormalThumbnailOf(const QImage& picture);

// Stores `thumbnail` (normal size) for `picturePath` with the keys of `stamp`:
// folders made with mode 0700, the file with 0600, written beside its place and
// renamed into it, so readers never see half a file. False when it could not be
// stored; the cache is only an aid, so callers go on without it.
bool WriteSharedThumbnail(const std::string& picturePath, const PictureStamp& stamp, const QImage& thumbnail);
bool WriteSharedThumbnail(const MadeThumbnail& made);

}
