#pragma once

#include <cstddef>
#include <cstdint>

// The zeroed pixel memory of a bitmap. Large blocks come straight from the system
// with their pages populated in one call (cheaper than one page fault per 4 KiB
// while the decoder writes); a block asked for again at the same size is cleared
// and kept (the next picture of a slideshow). Internal to the image library.
class PLPixelBlock {
public:
    PLPixelBlock() = default;
    ~PLPixelBlock();
    PLPixelBlock(const PLPixelBlock&) = delete;
    PLPixelBlock& operator=(const PLPixelBlock&) = delete;

    // Makes the block `size` bytes long, all zero. Throws std::bad_alloc.
    void Allocate(std::size_t size);
    void Release();

    uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};
