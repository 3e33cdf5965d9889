#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/PLPicDecoder.h"

// Decodes JPEG data with libjpeg: floating-point inverse DCT, no fancy upsampling.
// Colour pictures become 32 bits with blue, green, red in the first three bytes;
// greyscale pictures 8 bits with the greyscale flag. Truncated data decodes (the
// rest of the picture is what libjpeg makes of an early end). Any libjpeg error is
// PLTextException code 6 with libjpeg's message.
class PLJPEGDecoder : public PLPicDecoder {
public:
    PLJPEGDecoder();
    ~PLJPEGDecoder() override;

    // The EXIF orientation (1 to 8) of the picture last opened, 0 when it had none.
    // Read for completeness; the program does not rotate pictures.
    int GetExifOrientation() const;
    // Throws PLTextException unless the `size` bytes at `data` are a whole JPEG
    // picture: every coded bit decodes, and the data does not end before the
    // picture does. Decodes at one eighth of the size, so it costs a fraction of
    // a decode and keeps no picture in memory.
    static void CheckData(const uint8_t* data, std::size_t size);

    // Later pictures decode at the smallest of 1/8, 1/4, 1/2 and full size (libjpeg's
    // scaled inverse DCT) whose width and height are still at least `minWidth` and
    // `minHeight`; the picture information then gives that reduced size. 0, 0
    // decodes at full size again. A preview that shows 100 pixels of a 1600-pixel
    // picture does an eighth of the work and needs a sixty-fourth of the memory.
    void SetMinimumOutputSize(int32_t minWidth, int32_t minHeight);

protected:
    void Open(PLDataSource& source) override;
    void GetImage(PLBmp& bmp) override;
    // Decodes 32 rows at a time into a band (its own, or the one `buffer` hands
    // out), so the picture never exists whole.
    void GetRowBands(const RowSink& sink, const BandBuffer& buffer) override;
    void Close() override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
