// libFuzzer target: arbitrary bytes through the BMP decoder, at the picture's own
// depth and at 32 bits. Any crash, overrun or unbounded allocation is a finding;
// PLTextException is the expected way to refuse.
#include <cstddef>
#include <cstdint>

#include "image/PLAnyBmp.h"
#include "image/PLBmpDecoder.h"
#include "image/PLMemSource.h"
#include "image/PLTextException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    for (int depth : {0, 32}) {
        PLBmpDecoder decoder;
        PLMemSource source(data, size);
        PLAnyBmp bmp;
        try {
            decoder.MakeBmp(source, bmp, depth);
        } catch (const PLTextException&) {
        }
    }
    return 0;
}
