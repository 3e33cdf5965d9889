// libFuzzer target: arbitrary bytes through the JPEG decoder at 32 bits (greyscale
// pictures take the 8-bit temporary and the conversion). PLTextException is the
// expected way to refuse.
#include <cstddef>
#include <cstdint>

#include "image/PLAnyBmp.h"
#include "image/PLJPEGDecoder.h"
#include "image/PLMemSource.h"
#include "image/PLTextException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    PLJPEGDecoder decoder;
    PLMemSource source(data, size);
    PLAnyBmp bmp;
    try {
        decoder.MakeBmp(source, bmp, 32);
    } catch (const PLTextException&) {
    }
    return 0;
}
