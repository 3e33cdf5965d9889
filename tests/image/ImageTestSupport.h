#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PLBmp;

namespace imagetest {

// A binary PPM (P6, maxval 255) as width, height and RGB bytes.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Parses a P6 file; an empty result when it is not one.
Ppm ParsePpm(const std::string& bytes);
// The output of `djpeg -dct float -nosmooth -pnm` for the file (P6 or P5 as PGM,
// returned as RGB); an empty result when djpeg is missing or fails. `scale` such
// as "1/4" adds djpeg's -scale option.
Ppm DjpegReference(const std::string& path, const std::string& scale = "");
// The first pixel where the bitmap (32 bits) differs from the reference, as
// "x,y: got r g b, want r g b", or "" when they agree. Sizes are compared too.
std::string FirstDifference(const PLBmp& bmp, const Ppm& reference);
// A file of the source tree's image test data.
std::string ImageData(const std::string& relative);

// How an operation of the image library ended: the code and text of the
// PLTextException it threw, or code 0 and no text when it succeeded.
struct ImageError {
    int code = 0;
    std::string text;
};
ImageError ErrorOf(const std::function<void()>& action);
// Decodes `bytes` with PLAnyPicDecoder from a heap copy of exactly their length,
// so that a sanitizer sees a read even one byte past the end.
ImageError DecodeBytes(const std::string& bytes, PLBmp& bmp, int depth = 32);

}
