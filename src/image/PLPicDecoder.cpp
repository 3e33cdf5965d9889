/*
 * Drives a format decoder in a fixed order: Open reads the header into this object's picture
 * information, then GetImage or GetRowBands decodes the pixels, and Close and source.Close run
 * after success and failure alike before any exception passes on.
 */
#include "image/PLPicDecoder.h"

#include "image/PLAnyBmp.h"
#include "image/PLDataSource.h"
#include "image/PLSizes.h"
#include "image/PLTextException.h"

PLPicDecoder::~PLPicDecoder() = default;

void PLPicDecoder::RaiseError(int code, const std::string& message)
{
    throw PLTextException::Decoder(code, message);
}

void PLPicDecoder::MakeBmp(PLDataSource& source, PLBmp& bmp, int depth)
{
    try {
        Open(source);
        // Only a lower requested depth is refused: 8 for a 32-bit picture throws, while 32 for an
        // 8-bit picture decodes at 8 and converts.
        if (depth != 0 && depth < GetBitsPerPixel())
            throw PLTextException(PL_ERR_FORMAT, "Image bit depth doesn't match request.");
        if (depth == 0 || depth == GetBitsPerPixel()) {
            bmp.Create(*this);
            GetImage(bmp);
        } else {
            PLAnyBmp temporary;
            temporary.Create(*this);
            GetImage(temporary);
            bmp.CopyFrom(temporary, static_cast<uint16_t>(depth));
        }
    } catch (...) {
        Close();
        source.Close();
        throw;
    }
    Close();
    source.Close();
}

void PLPicDecoder::MakeRows(PLDataSource& source, const std::function<void(const PLBmpInfo&)>& begin,
                            const RowSink& sink, const BandBuffer& buffer)
{
    try {
        Open(source);
        // The same limit as for a bitmap of the whole picture, so that a hostile
        // header cannot make the decoder work through billions of pixels.
        if (!PLFitsBitmapLimit(PLPaddedRowBytes(GetWidth(), 32), GetHeight()))
            throw PLTextException(PL_ERR_NO_MEMORY, "Out of memory creating bitmap.");
        // The information `begin` receives says 32 bits and not greyscale, whatever the picture's
        // own depth, because that is what the sink gets.
        PLBmpInfo info(GetWidth(), GetHeight(), 32, GetResolution(), HasAlpha(), false);
        begin(info);
        GetRowBands(sink, buffer);
    } catch (...) {
        Close();
        source.Close();
        throw;
    }
    Close();
    source.Close();
}

void PLPicDecoder::GetRowBands(const RowSink& sink, const BandBuffer&)
{
    PLAnyBmp picture;
    picture.Create(*this);
    GetImage(picture);
    // A 32-bit picture goes to the sink as it is; any other depth is converted first. Either way
    // the sink gets a single band spanning the whole height.
    if (picture.GetBitsPerPixel() == 32) {
        sink(picture.GetRows(), picture.GetHeight());
        return;
    }
    PLAnyBmp deep;
    deep.CopyFrom(picture, 32);
    sink(deep.GetRows(), deep.GetHeight());
}
