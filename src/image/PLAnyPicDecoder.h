#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image/PLPicDecoder.h"

class PLBmp;
class PLBmpDecoder;
class PLDataSource;
class PLJPEGDecoder;

// Formats the recogniser knows; only BMP and JPEG are decoded.
enum class PLFileType {
    Unknown,
    Bmp,
    Targa,
    Tiff,
    Gif,
    Pict,
    Jpeg,
    Png,
    Eps,
    Pcx,
    Pgm,
    Ppm,
    Psd,
    Sgi,
    Iff,
};

// Recognises the format of its data and hands it to the BMP or JPEG decoder, which
// it owns. One instance decodes any number of pictures in turn. Every Decode call
// re-creates `bmp`; `depth` 0 keeps the picture's own depth (8 for palette BMP and
// greyscale JPEG, 32 otherwise), 32 asks for 32 bits per pixel. Failures throw
// PLTextException; the bitmap is then in an unspecified state.
class PLAnyPicDecoder : public PLPicDecoder {
public:
    PLAnyPicDecoder();
    ~PLAnyPicDecoder() override;

    void DecodeFromFile(const std::string& path, PLBmp& bmp, int depth = 0);
    // The picture compiled in under `resourceId` (resources/resources.txt).
    void DecodeFromResource(int resourceId, PLBmp& bmp, int depth = 0);
    // `size` bytes at `data`, which the caller keeps alive during the call.
    void DecodeFromMemory(const uint8_t* data, std::size_t size, PLBmp& bmp, int depth = 0);

    // The format of data by its first bytes and its size.
    static PLFileType DetermineFileType(const uint8_t* data, std::size_t size);

protected:
    void Open(PLDataSource& source) override;
    void GetImage(PLBmp& bmp) override;
    void Close() override;

private:
    // The decoder chosen by the last Open.
    PLPicDecoder* m_current = nullptr;
    std::unique_ptr<PLBmpDecoder> m_bmpDecoder;
    std::unique_ptr<PLJPEGDecoder> m_jpegDecoder;
};
