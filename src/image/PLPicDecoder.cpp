#include "image/PLPicDecoder.h"

#include "image/PLAnyBmp.h"
#include "image/PLDataSource.h"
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
