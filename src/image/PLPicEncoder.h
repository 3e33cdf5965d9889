#pragma once

#include <string>

#include "image/PLObject.h"

class PLBmp;
class PLDataSink;

// Base of the encoders: opens a file sink large enough for the bitmap, encodes
// into it and closes it.
class PLPicEncoder : public PLObject {
public:
    ~PLPicEncoder() override;

    // Writes `bmp` to `path`, replacing the file. Throws PLTextException.
    void EncodeToFile(const std::string& path, const PLBmp& bmp);

protected:
    PLPicEncoder() = default;

    // Upper bound of the encoded size of `bmp`.
    virtual std::size_t EncodedSizeBound(const PLBmp& bmp) const = 0;
    virtual void DoEncode(const PLBmp& bmp, PLDataSink& sink) = 0;
};
