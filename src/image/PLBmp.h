#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/PLBmpInfo.h"
#include "image/PLPixel32.h"

// An abstract bitmap: pixel rows and, for depths up to 8, a palette of 2^bpp
// entries. Pixel layout by depth: 32 bits blue, green, red, alpha; 24 bits blue,
// green, red; 8 bits one palette index; 4 and 1 bits packed, high bits first.
// Row 0 of GetRows() is the top row whatever the memory order of the subclass.
// The bitmap owns its pixel memory; pointers into it stay valid until the next
// Create, CopyFrom or the end of the bitmap.
class PLBmp : public PLBmpInfo {
public:
    PLBmp(const PLBmp&) = delete;
    PLBmp& operator=(const PLBmp&) = delete;
    ~PLBmp() override;

    // Discards the current pixels and allocates width × height pixels of `bpp` bits
    // (1, 4, 8, 24 or 32), zeroed, in the subclass's layout; depths up to 8 get the
    // grey-ramp palette. When `bits` is given, `height` rows of the unpadded row size
    // are copied from it, stepping by `stride` bytes (the row size when 0).
    // Throws PLTextException: code 6 for a non-positive size or an unknown depth,
    // code 10 when the pixel memory would pass kPLMaxBitmapBytes.
    void Create(int32_t width, int32_t height, uint16_t bpp, bool alpha, bool greyscale,
                const uint8_t* bits = nullptr, std::size_t stride = 0, PLPoint resolution = {});
    // Create with the size, depth, flags and resolution of `info`.
    void Create(const PLBmpInfo& info);

    // Makes this bitmap a copy of `source` at depth `bpp` (0: the source's depth),
    // converting pixels where the depths differ. Conversions to 8 or 4 bits from a
    // deeper source (colour quantisation) are not provided and throw code 6.
    void CopyFrom(const PLBmp& source, uint16_t bpp = 0);

    // Stores each byte of the 8-bit `mask` (the raw index) into the alpha byte of
    // the pixel at the same place and sets the alpha flag. This bitmap must be 32
    // bits and the mask of the same size, otherwise code 6.
    void SetAlphaFromMask(const PLBmp& mask);

    // Row table, top row first; `GetHeight()` entries.
    uint8_t* const* GetRows() const { return m_rows.data(); }
    // 2^bpp entries for depths up to 8, otherwise null.
    PLPixel32* GetPalette() const { return m_palette; }
    int GetNumColors() const { return m_bpp <= 8 && m_bpp > 0 ? 1 << m_bpp : 0; }
    // Copies GetNumColors() entries.
    void SetPalette(const PLPixel32* entries);
    // Distance in bytes between the starts of two rows in memory.
    std::size_t GetBytesPerLine() const { return m_bytesPerLine; }
    // Bytes of pixel data in one row (without padding).
    std::size_t GetRowBytes() const;

    void SetResolution(PLPoint resolution) { m_resolution = resolution; }
    void SetHasAlpha(bool alpha) { m_alpha = alpha ? 1 : 0; }
    void SetGreyscale(bool greyscale) { m_greyscale = greyscale ? 1 : 0; }

    // Raised and lowered around pixel access by callers that want to mark it; no
    // other effect.
    void Lock() { ++m_lockCount; }
    void Unlock() { --m_lockCount; }
    int32_t GetLockCount() const { return m_lockCount; }

protected:
    PLBmp() = default;

    // Allocates zeroed pixel memory (and palette memory for depths up to 8) for the
    // info already set, and fills m_rows, m_palette and m_bytesPerLine.
    virtual void AllocMemory() = 0;
    virtual void FreeMemory() = 0;

    void SetRowsFromBlock(uint8_t* bits, std::size_t stride, bool bottomUp);

    PLPixel32* m_palette = nullptr;
    std::vector<uint8_t*> m_rows;
    std::size_t m_bytesPerLine = 0;

private:
    void SetDefaultPalette();
    void ConvertFrom(const PLBmp& source);

    int32_t m_lockCount = 0;
};
