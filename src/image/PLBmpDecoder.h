#pragma once

#include <memory>

#include "image/PLPicDecoder.h"

// Decodes BMP data: OS/2 1.x and 2.x, Windows 3 and later info headers; 1, 4, 8,
// 16, 24 and 32 bits; RLE4, RLE8 and bit-field compression; bottom-up and top-down
// rows. Kept depth: 8 for palette pictures, 32 otherwise.
class PLBmpDecoder : public PLPicDecoder {
public:
    PLBmpDecoder();
    ~PLBmpDecoder() override;

protected:
    void Open(PLDataSource& source) override;
    void GetImage(PLBmp& bmp) override;
    void Close() override;

private:
    void DecodeRle(PLBmp& bmp);

    struct State;
    std::unique_ptr<State> m_state;
};
