#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image/PLBmpInfo.h"

class PLBmp;
class PLDataSource;

// Base of the format decoders: reads a picture's header from a data source into
// its own PLBmpInfo, then decodes the pixels into a bitmap.
class PLPicDecoder : public PLBmpInfo {
public:
    ~PLPicDecoder() override;

    // Decodes the picture in `source` into `bmp`, which is re-created. `depth` 0
    // keeps the picture's own depth; a higher depth decodes into a temporary and
    // converts with CopyFrom; a lower one throws code 6 "Image bit depth doesn't
    // match request.". The source is closed afterwards, also when decoding fails.
    void MakeBmp(PLDataSource& source, PLBmp& bmp, int depth);

    // Receives decoded rows of 32 bits per pixel, top first, in bands; the rows are
    // valid during the call only.
    using RowSink = std::function<void(uint8_t* const* rows, int32_t count)>;
    // Room for the next band, where the caller wants the decoder to write it: asked
    // for `rows` rows of 32 bits per pixel, it returns their pointers and may lower
    // `rows` (or returns nullptr: the decoder's own band). The sink then gets those
    // very rows.
    using BandBuffer = std::function<uint8_t* const*(int32_t& rows)>;

    // Decodes the picture in `source` at 32 bits per pixel without keeping it whole
    // where the format allows (JPEG): `begin` gets the picture information (depth
    // 32) first, then `sink` all rows. The pixels are exactly those MakeBmp gives at
    // depth 32. A decoder that decodes band by band (JPEG) writes into the rows
    // `buffer` hands out, when given. The source is closed afterwards, also when
    // decoding fails.
    void MakeRows(PLDataSource& source, const std::function<void(const PLBmpInfo&)>& begin, const RowSink& sink,
                  const BandBuffer& buffer = {});

protected:
    // Delegates Open, GetImage and Close to the format decoder it chose.
    friend class PLAnyPicDecoder;

    PLPicDecoder() = default;

    // Reads the header and sets the picture information (this object's fields).
    virtual void Open(PLDataSource& source) = 0;
    // Decodes the pixels into `bmp`, already created with the picture information.
    virtual void GetImage(PLBmp& bmp) = 0;
    // Hands the pixels to `sink` at 32 bits per pixel; by default the whole picture
    // is decoded first (and `buffer` is not used).
    virtual void GetRowBands(const RowSink& sink, const BandBuffer& buffer);
    // Drops what Open kept; called after success and failure alike.
    virtual void Close() {}

    // Throws code `code` with the text "Decoder error: <message>\n".
    [[noreturn]] static void RaiseError(int code, const std::string& message);
};
