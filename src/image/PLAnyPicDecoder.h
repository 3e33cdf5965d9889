#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "image/PLPicDecoder.h"

class PLBmp;
class PLBmpDecoder;
class PLContribDef;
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
    // DecodeFromFile at 32 bits per pixel, a JPEG picture reduced by libjpeg to the
    // smallest of 1/8, 1/4, 1/2 and full size that still covers minWidth x minHeight
    // (see PLJPEGDecoder::SetMinimumOutputSize); other formats at full size. For
    // thumbnails, which need only a fraction of the pixels.
    void DecodeFromFileReduced(const std::string& path, PLBmp& bmp, int32_t minWidth, int32_t minHeight);
    // The picture compiled in under `resourceId` (resources/resources.txt).
    void DecodeFromResource(int resourceId, PLBmp& bmp, int depth = 0);
    // `size` bytes at `data`, which the caller keeps alive during the call.
    void DecodeFromMemory(const uint8_t* data, std::size_t size, PLBmp& bmp, int depth = 0);

    // Decodes the file at 32 bits per pixel and resizes it with the bilinear filter
    // while decoding, to the size `chooseSize` returns for the picture's width and
    // height (the picture's own size keeps it unscaled). The pixels are exactly those
    // of DecodeFromFile at depth 32 followed by PLFilterResizeBilinear, but a JPEG
    // picture never exists whole in memory: the slideshow's picture change.
    // With two or more cores the fit runs on a worker thread while the picture is
    // decoded. `rowsDone`, when given, gets each run of finished rows of `bmp`, top
    // first, every row once, on that worker (so it may not touch what the calling
    // thread uses meanwhile); it is how a caller composes the picture while it is
    // still being decoded. `chooseSize` runs on the calling thread before any row
    // is done. An exception from either callback ends the call; the worker is
    // joined before any exception leaves it.
    using RowsDone = std::function<void(int32_t firstRow, int32_t count)>;
    void DecodeFromFileResized(const std::string& path, PLBmp& bmp,
                               const std::function<PLPoint(int32_t width, int32_t height)>& chooseSize,
                               const RowsDone& rowsDone = {});
    // The same with the resize kernel `kernel` (for example PLGaussianContribDef):
    // the pixels are exactly those of DecodeFromFile at depth 32 followed by the
    // resize filter of that kernel.
    void DecodeFromFileResized(const std::string& path, PLBmp& bmp, const PLContribDef& kernel,
                               const std::function<PLPoint(int32_t width, int32_t height)>& chooseSize,
                               const RowsDone& rowsDone = {});

    // Throws PLTextException unless the `size` bytes at `data` are a whole picture
    // of a format the library decodes (PLJPEGDecoder::CheckData for JPEG; a BMP
    // picture is decoded). For data from outside before it is kept.
    static void CheckPicture(const uint8_t* data, std::size_t size);
    // The format of data by its first bytes and its size.
    static PLFileType DetermineFileType(const uint8_t* data, std::size_t size);

protected:
    void Open(PLDataSource& source) override;
    void GetImage(PLBmp& bmp) override;
    void GetRowBands(const RowSink& sink, const BandBuffer& buffer) override;
    void Close() override;

private:
    // The decoder chosen by the last Open.
    PLPicDecoder* m_current = nullptr;
    std::unique_ptr<PLBmpDecoder> m_bmpDecoder;
    std::unique_ptr<PLJPEGDecoder> m_jpegDecoder;
};
