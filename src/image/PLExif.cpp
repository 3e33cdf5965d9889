/*
 * Finds the orientation value in an EXIF block. It checks the "Exif\0\0" prefix and the TIFF
 * byte-order mark and magic number. It then scans the entries of the first directory through
 * TiffReader. Every TiffReader read reports failure instead of going out of bounds.
 */
#include "image/PLExif.h"

#include <cstring>

namespace {

constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr std::size_t kEntrySize = 12;

// Reads inside the TIFF structure in its byte order; every offset is checked.
class TiffReader {
public:
    TiffReader(const uint8_t* data, std::size_t size, bool bigEndian)
        : m_data(data), m_size(size), m_bigEndian(bigEndian)
    {
    }

    // The offset is tested against the size first, so size − offset cannot wrap. Offsets are
    // 64-bit, so adding to a 32-bit file offset cannot overflow.
    bool U16(uint64_t offset, uint16_t& value) const
    {
        if (offset > m_size || m_size - offset < 2)
            return false;
        const uint8_t* p = m_data + offset;
        value = m_bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }

    bool U32(uint64_t offset, uint32_t& value) const
    {
        uint16_t a = 0;
        uint16_t b = 0;
        if (!U16(offset, a) || !U16(offset + 2, b))
            return false;
        // The two 16-bit halves are joined in file order: the first half is high in big-endian,
        // low in little-endian.
        value = m_bigEndian ? (uint32_t{a} << 16) | b : (uint32_t{b} << 16) | a;
        return true;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    bool m_bigEndian;
};

}

int PLReadExifOrientation(const uint8_t* data, std::size_t size)
{
    static const uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    // The 8 bytes after the prefix are the TIFF header: byte-order mark, magic number and first
    // directory offset.
    if (data == nullptr || size < sizeof kExifId + 8 || std::memcmp(data, kExifId, sizeof kExifId) != 0)
        return 0;
    const uint8_t* tiff = data + sizeof kExifId;
    const std::size_t tiffSize = size - sizeof kExifId;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 0;
    const TiffReader reader(tiff, tiffSize, bigEndian);
    uint16_t magic = 0;
    uint32_t ifdOffset = 0;
    uint16_t entries = 0;
    // The directory offset counts from the start of the TIFF structure, not from the prefix.
    if (!reader.U16(2, magic) || magic != 42 || !reader.U32(4, ifdOffset) || !reader.U16(ifdOffset, entries))
        return 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries follow the 2-byte count, 12 bytes each. Example: directory at 8, entry 3 starts
        // at 8 + 2 + 36 = 46.
        const uint64_t entry = uint64_t{ifdOffset} + 2 + uint64_t{i} * kEntrySize;
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        uint16_t value = 0;
        // Only the first 16 bits of the 4-byte value field are read, which is where a single SHORT
        // is stored.
        if (!reader.U16(entry, tag) || !reader.U16(entry + 2, type) || !reader.U32(entry + 4, count)
            || !reader.U16(entry + 8, value))
            return 0;
        if (tag != kTagOrientation)
            continue;
        // The first orientation entry decides: a wrong type, a count other than 1 or a value
        // outside 1 to 8 returns 0 without looking further.
        return type == kTypeShort && count == 1 && value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}
