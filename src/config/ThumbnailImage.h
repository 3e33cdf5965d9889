#pragma once

#include <string>

#include <QImage>
#include <QRect>

#include "config/SharedThumbnail.h"

class PLAnyPicDecoder;
class PLAnyBmp;

namespace config {

// Thumbnails of the configuration dialog: 100 x 100 pixels, white, the picture
// squeezed into a fixed box (proportions are not kept), framed by a raised edge.
inline constexpr int kThumbnailSize = 100;

// The box a picture of `width` x `height` is drawn into: 100 x 70 at (0, 15) when
// it is wider than high, else 70 x 100 at (15, 0).
QRect ThumbnailBox(int width, int height);

// The thumbnail of `picture`, drawn without smoothing, one source pixel per target
// pixel.
QImage MakeThumbnail(const QImage& picture);
// The same for a 32-bit picture (blue, green, red, x in memory).
QImage MakeThumbnail(const PLAnyBmp& picture);

// The thumbnail of the picture at `path`: made from the desktop's shared thumbnail
// of it when a valid one is cached (see SharedThumbnail.h), else decoded with
// `decoder`, reduced as far as the shared thumbnail allows, which is then cached
// for the next time and for file managers: at once, or with `made` given, by the
// caller later (`made` then holds it; its image stays null when nothing was made).
// A null image when the file cannot be read or decoded. Any thread: `decoder`
// must not be used elsewhere meanwhile.
QImage LoadThumbnail(PLAnyPicDecoder& decoder, const std::string& path, MadeThumbnail* made = nullptr);

}
