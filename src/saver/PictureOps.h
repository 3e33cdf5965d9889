#pragma once

#include <string>

#include <QImage>

class PLAnyBmp;
class PLAnyPicDecoder;
class PLBmp;

namespace saver {

// The display's use of the image library. Decoding and resizing throw
// PLTextException like the library itself.

// Decodes embedded picture `id` into `bmp` at `depth` (32, or 0 for the
// picture's own depth).
void DecodeResource(PLAnyPicDecoder& decoder, int id, PLAnyBmp& bmp, int depth = 32);
// Makes `destination` the 32-bit `source` resized bilinearly to width x height,
// each at least one pixel: a window too small for the scaled picture (a tiny
// preview host) still gets a picture instead of a failed resize.
void ResizeBilinear(const PLBmp& source, PLAnyBmp& destination, int width, int height);
// A QImage (Format_RGB32) over the pixels of the 32-bit `bmp`, without copying:
// valid while `bmp` keeps its pixels. A null image for other depths.
QImage ImageView(const PLAnyBmp& bmp);

// True when `path` leads to a regular file (util::IsRegularFile): a folder or a
// FIFO of a picture's name is no picture to open.
bool PictureFileExists(const std::string& path);
// Deletes a picture that cannot be decoded, only when it is a file directly in
// the image folder; anything else stays where it is.
void DeletePictureFile(const std::string& path);

}
