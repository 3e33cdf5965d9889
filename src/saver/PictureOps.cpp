/*
 * Thin helpers that tie the slideshow to the picture library's decoding and resizing, and to the
 * picture files of the image folder.
 */
#include "saver/PictureOps.h"

#include <algorithm>

#include "app/AppContext.h"
#include "database/CImageFolder.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLFilterResizeBilinear.h"
#include "util/Folders.h"

namespace saver {

void DecodeResource(PLAnyPicDecoder& decoder, int id, PLAnyBmp& bmp, int depth)
{
    decoder.DecodeFromResource(id, bmp, depth);
}

void ResizeBilinear(const PLBmp& source, PLAnyBmp& destination, int width, int height)
{
    // Each size is clamped to at least 1, so a width of 0 yields a result 1 pixel wide.
    PLFilterResizeBilinear(std::max(1, width), std::max(1, height)).Apply(source, destination);
}

QImage ImageView(const PLAnyBmp& bmp)
{
    // Anything but a non-empty 32-bit bitmap with bits gives a null image.
    if (bmp.GetBitsPerPixel() != 32 || !bmp.GetBits() || bmp.GetWidth() <= 0 || bmp.GetHeight() <= 0)
        return QImage();
    // The image wraps the bitmap's bits without copying, so it is valid only while those bits
    // live.
    return QImage(bmp.GetBits(), bmp.GetWidth(), bmp.GetHeight(),
                  static_cast<qsizetype>(bmp.GetBytesPerLine()), QImage::Format_RGB32);
}

bool PictureFileExists(const std::string& path)
{
    return util::IsRegularFile(path);
}

void DeletePictureFile(const std::string& path)
{
    database::CImageFolder(app::AppContext::GetDatabaseFolderPath()).DeletePicture(path);
}

}
