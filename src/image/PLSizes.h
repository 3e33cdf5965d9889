#pragma once

#include <cstddef>
#include <cstdint>

// Checked size arithmetic for bitmaps. Every width × height × depth product of the
// library goes through here, so a hostile header cannot overflow a size or make
// the library allocate without limit.

// The most pixel memory (rows and row table) one bitmap may hold: 256 MiB.
inline constexpr std::size_t kPLMaxBitmapBytes = std::size_t{256} << 20;

// Bytes of one unpadded row of `width` pixels at `bpp` bits; 0 when the width is
// not positive or the row would exceed the bitmap limit.
std::size_t PLRowBytes(int64_t width, int bpp);

// The row size padded up to a multiple of four bytes (the DIB row stride); 0 as above.
std::size_t PLPaddedRowBytes(int64_t width, int bpp);

// True when `height` rows of `rowBytes` bytes plus a row table of `height` pointers
// stay within kPLMaxBitmapBytes.
bool PLFitsBitmapLimit(std::size_t rowBytes, int64_t height);
