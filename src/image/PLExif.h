#pragma once

#include <cstddef>
#include <cstdint>

// Reads the orientation tag (1 to 8) from the body of a JPEG APP1 marker holding
// an EXIF block ("Exif\0\0" and a TIFF structure). Returns 0 when the block is not
// EXIF, carries no orientation, or is malformed; never reads outside `size` bytes.
int PLReadExifOrientation(const uint8_t* data, std::size_t size);
