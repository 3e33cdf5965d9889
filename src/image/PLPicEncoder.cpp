/*
 * Encodes a bitmap into a file sink sized by the encoder's own bound, then closes the sink.
 */
#include "image/PLPicEncoder.h"

#include "image/PLFileSink.h"

PLPicEncoder::~PLPicEncoder() = default;

void PLPicEncoder::EncodeToFile(const std::string& path, const PLBmp& bmp)
{
    PLFileSink sink(path, EncodedSizeBound(bmp));
    DoEncode(bmp, sink);
    sink.Close();
}
