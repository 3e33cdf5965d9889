#pragma once

#include "image/PLPicEncoder.h"

// Writes BMP files with a 40-byte info header, rows bottom-up: 24 bits per pixel
// for bitmaps deeper than 8 bits (alpha is dropped), otherwise the bitmap's own
// depth with its palette.
class PLBmpEncoder : public PLPicEncoder {
public:
    PLBmpEncoder() = default;
    ~PLBmpEncoder() override;

protected:
    std::size_t EncodedSizeBound(const PLBmp& bmp) const override;
    void DoEncode(const PLBmp& bmp, PLDataSink& sink) override;
};
