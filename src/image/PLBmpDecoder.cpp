/*
 * Decodes BMP data in two calls. Open reads the headers in file order through State, checks that
 * the layout makes sense and fits the size limit, moves to the first pixel row, and then publishes
 * width, height, kept depth and resolution with SetInfo. GetImage then fills a bitmap of that kept
 * depth: palette indices one per byte for files up to 8 bits, and blue-green-red-alpha pixels for
 * deeper files, turning the file's row order into top-first rows. State carries the source
 * pointer, compression, masks and palette from Open to GetImage, so Open must come first; Close
 * clears only the source pointer.
 */
#include "image/PLBmpDecoder.h"

#include <bit>
#include <cstring>

#include "image/PLBmp.h"
#include "image/PLDataSource.h"
#include "image/PLSizes.h"
#include "image/PLTextException.h"

namespace {

// BMP compression values of the info header.
enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// Largest info header we accept; real ones are 12 to 124 bytes.
constexpr uint32_t kMaxInfoHeaderSize = 4096;

inline uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t S32(const uint8_t* p)
{
    return static_cast<int32_t>(U32(p));
}

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits by
// shifting (a 5-bit value v becomes v << 3).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A mask of 0 gives a channel with no bits, which Get reports as absent; 0x7C00 gives shift 10
    // and 5 bits.
    static Channel From(uint32_t mask)
    {
        Channel c;
        c.mask = mask;
        if (mask == 0)
            return c;
        c.shift = std::countr_zero(mask);
        c.bits = std::popcount(mask);
        return c;
    }
    // The shift uses 64 bits so that a full 32-bit mask (bits = 32) still works; 0x7C00 >> 10 =
    // 0x1F = 2^5 − 1 passes, while 0x5 fails because it has a gap.
    bool Contiguous() const { return mask == 0 || (mask >> shift) == ((uint64_t{1} << bits) - 1); }
    uint8_t Get(uint32_t v, uint8_t absent) const
    {
        if (bits == 0)
            return absent;
        const uint32_t value = (v & mask) >> shift;
        // Wide channels keep their top 8 bits and narrow ones are shifted up: a 5-bit 31 becomes
        // 248, and a 10-bit 1023 becomes 255.
        return static_cast<uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    }
};

int ResolutionFromPelsPerMeter(int32_t ppm)
{
    // Pixels per metre become dots per inch, rounded: 2835 gives 72. Results of 1 or less are
    // stored as 0.
    const auto dpi = static_cast<int32_t>(ppm * 0.025400052 + 0.5);
    return dpi <= 1 ? 0 : dpi;
}

}

namespace {

// The info header's fields that only opening needs.
struct InfoHeader {
    int32_t width = 0;
    int32_t height = 0; // negative: rows stored top-down
    int32_t xPels = 0;
    int32_t yPels = 0;
    uint32_t colorsUsed = 0;
    // Bytes per palette entry: 4, or 3 for OS/2 1.x headers.
    std::size_t paletteEntrySize = 4;
};

}

// The layout read from the headers; opening reads it part by part in file order,
// and each part raises the format error it finds.
struct PLBmpDecoder::State {
    PLDataSource* source = nullptr;
    uint32_t compression = kRgb;
    int fileBpp = 0;
    bool topDown = false;
    bool haveMasks = false;
    Channel red, green, blue, alpha;
    int paletteCount = 0;
    PLPixel32 palette[256];

    // The signature (after any bitmap-array headers) and the file header; returns
    // the pixel offset.
    uint32_t ReadFileHeader();
    InfoHeader ReadInfoHeader();
    // The channel masks: inside a header of 52 bytes or more, else right after it.
    void ReadMasks(const uint8_t* fields, uint32_t headerSize);
    // Depth, size, compression and masks agree with each other; makes the height
    // positive.
    void CheckLayout(InfoHeader& info);
    void ReadPalette(const InfoHeader& info);
    // Moves to the first row and checks that uncompressed rows are all there before
    // anything is allocated.
    void FindPixels(uint32_t pixelOffset, std::size_t headersEnd, const InfoHeader& info);
};

PLBmpDecoder::PLBmpDecoder() : m_state(std::make_unique<State>()) {}

PLBmpDecoder::~PLBmpDecoder() = default;

void PLBmpDecoder::Close()
{
    m_state->source = nullptr;
}

uint32_t PLBmpDecoder::State::ReadFileHeader()
{
    // Bitmap-array headers ("BA", 14 bytes each) precede the bitmap proper.
    const uint8_t* signature = source->ReadNBytes(2);
    while (signature[0] == 'B' && signature[1] == 'A') {
        // A bitmap-array header is 14 bytes; the 2 signature bytes are already read, so 12 are
        // skipped.
        source->Skip(12);
        signature = source->ReadNBytes(2);
    }
    const bool known = (signature[0] == 'B' && signature[1] == 'M') || (signature[0] == 'I' && signature[1] == 'C')
        || (signature[0] == 'C' && signature[1] == 'I') || (signature[0] == 'C' && signature[1] == 'P');
    if (!known)
        RaiseError(PL_ERR_WRONG_SIGNATURE, "Bitmap decoder: This isn't a bitmap.");
    // The 12 bytes after the signature finish the 14-byte file header, and its last 4 bytes hold
    // the pixel offset.
    const uint8_t* fileHeader = source->ReadNBytes(12);
    // The pixel offset counts from the start of the data (also inside bitmap arrays).
    return U32(fileHeader + 8);
}

InfoHeader PLBmpDecoder::State::ReadInfoHeader()
{
    InfoHeader info;
    const uint32_t headerSize = U32(source->ReadNBytes(4));
    if (headerSize == 12) {
        // OS/2 1.x: 16-bit fields, palette entries of three bytes.
        const uint8_t* h = source->ReadNBytes(8);
        // In OS/2 1.x headers the fields are width, height, planes and bpp, 16 bits each, and the
        // planes field is skipped.
        info.width = U16(h);
        info.height = U16(h + 2); // OS/2 1.x rows are always bottom-up
        fileBpp = U16(h + 6);
        info.paletteEntrySize = 3;
        return info;
    }
    if (headerSize < 16 || headerSize > kMaxInfoHeaderSize)
        RaiseError(PL_ERR_FORMAT, "Bitmap info header size " + std::to_string(headerSize) + " is not supported.");
    // Windows 3 and later, OS/2 2.x: the fields the header is long enough for.
    uint8_t h[124] = {};
    const std::size_t present = headerSize - 4;
    // All of the header is consumed so that the stream lands after it, but at most 124 bytes are
    // kept.
    std::memcpy(h, source->ReadNBytes(present), present < sizeof h ? present : sizeof h);
    info.width = S32(h);
    info.height = S32(h + 4);
    fileBpp = U16(h + 10);
    compression = U32(h + 12);
    info.xPels = S32(h + 20);
    info.yPels = S32(h + 24);
    info.colorsUsed = U32(h + 28);
    // Header sizes under 40 and exactly 64 are treated as OS/2 2.x, which only allows none, RLE8
    // or RLE4 here.
    const bool os2v2 = headerSize < 40 || headerSize == 64;
    if (os2v2 && compression != kRgb && compression != kRle8 && compression != kRle4)
        RaiseError(PL_ERR_FORMAT, "OS/2 bitmap compression is not supported.");
    if (compression == kBitFields || compression == kAlphaBitFields)
        ReadMasks(h, headerSize);
    return info;
}

void PLBmpDecoder::State::ReadMasks(const uint8_t* fields, uint32_t headerSize)
{
    haveMasks = true;
    uint8_t masks[16] = {};
    if (headerSize >= 52) {
        // Inside the header the masks start 40 bytes into it, at offset 36 after the size field;
        // 52 bytes hold red, green and blue, and 56 or more add alpha.
        std::memcpy(masks, fields + 36, headerSize >= 56 ? 16 : 12);
    } else {
        const std::size_t count = compression == kAlphaBitFields ? 16 : 12;
        // Masks that follow the header are also consumed here, so the headersEnd that Open records
        // lies past them. When only 12 bytes are read, the alpha mask stays 0 and pixels stay
        // opaque.
        std::memcpy(masks, source->ReadNBytes(count), count);
    }
    red = Channel::From(U32(masks));
    green = Channel::From(U32(masks + 4));
    blue = Channel::From(U32(masks + 8));
    alpha = Channel::From(U32(masks + 12));
}

void PLBmpDecoder::State::CheckLayout(InfoHeader& info)
{
    const int bpp = fileBpp;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        RaiseError(PL_ERR_BAD_BPP, "Decoding bmp: Illegal bpp value.");
    if (info.width <= 0)
        RaiseError(PL_ERR_FORMAT, "Bitmap width is zero or negative.");
    // INT32_MIN is refused because it cannot be negated.
    if (info.height == 0 || info.height == INT32_MIN)
        RaiseError(PL_ERR_FORMAT, "Bitmap height is zero or out of range.");
    topDown = info.height < 0;
    if (topDown)
        info.height = -info.height;

    switch (compression) {
    case kRgb:
        break;
    case kRle8:
    case kRle4:
        if (bpp != (compression == kRle8 ? 8 : 4))
            RaiseError(PL_ERR_FORMAT, "Bitmap RLE compression does not match its depth.");
        // RLE rows are placed bottom-up by DecodeRle, so a negative height with RLE is refused.
        if (topDown)
            RaiseError(PL_ERR_FORMAT, "A top-down bitmap cannot be RLE compressed.");
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (bpp != 16 && bpp != 32)
            RaiseError(PL_ERR_FORMAT, "Bitmap bit fields need 16 or 32 bits per pixel.");
        for (const Channel* c : {&red, &green, &blue, &alpha}) {
            // A 16-bit pixel has no bits above 15, so a mask reaching there is refused along with
            // masks that have gaps.
            if (!c->Contiguous() || (bpp == 16 && (c->mask >> 16) != 0))
                RaiseError(PL_ERR_FORMAT, "Bitmap bit-field mask is not valid.");
        }
        break;
    default:
        RaiseError(PL_ERR_FORMAT, "Bitmap compression " + std::to_string(compression) + " is not supported.");
    }
    if (bpp == 16 && !haveMasks) {
        // 16 bits without masks: 5-5-5.
        red = Channel::From(0x7C00);
        green = Channel::From(0x03E0);
        blue = Channel::From(0x001F);
        haveMasks = true;
    }
}

void PLBmpDecoder::State::ReadPalette(const InfoHeader& info)
{
    if (fileBpp > 8)
        return;
    const int maxColors = 1 << fileBpp;
    // A colorsUsed of 0, or one larger than the depth allows, means the full 2^bpp entries; for
    // example 8 bits with 16 used reads 16 entries.
    paletteCount = info.colorsUsed == 0 || info.colorsUsed > static_cast<uint32_t>(maxColors)
        ? maxColors : static_cast<int>(info.colorsUsed);
    const uint8_t* entries = source->ReadNBytes(info.paletteEntrySize * static_cast<std::size_t>(paletteCount));
    for (int i = 0; i < paletteCount; ++i) {
        const uint8_t* e = entries + info.paletteEntrySize * static_cast<std::size_t>(i);
        // Entry bytes are kept in file order and made opaque; a fourth byte, if present, is
        // skipped.
        palette[i] = PLPixel32{e[0], e[1], e[2], 255};
    }
}

void PLBmpDecoder::State::FindPixels(uint32_t pixelOffset, std::size_t headersEnd, const InfoHeader& info)
{
    // The pixel offset of the file header wins where it points past the headers
    // into the data; otherwise the rows follow the palette.
    if (pixelOffset >= headersEnd && pixelOffset < source->GetFileSize())
        source->Seek(pixelOffset);
    if (compression == kRle8 || compression == kRle4)
        return;
    // Uncompressed rows: the data must hold them all before anything is allocated
    // (the last row may lack its padding).
    const std::size_t fileRow = PLPaddedRowBytes(info.width, fileBpp);
    // For example, with padded rows of 32 bytes and unpadded rows of 30, a height of 3 needs 2 ·
    // 32 + 30 = 94 bytes.
    const uint64_t needed = static_cast<uint64_t>(fileRow) * static_cast<uint64_t>(info.height - 1)
        + PLRowBytes(info.width, fileBpp);
    if (needed > source->GetRemaining())
        PLDataSource::ThrowEndOfData();
}

void PLBmpDecoder::Open(PLDataSource& source)
{
    State& s = *m_state;
    // Resets everything left from an earlier Open, including masks and palette, before reading the
    // new headers.
    s = State{};
    s.source = &source;

    const uint32_t pixelOffset = s.ReadFileHeader();
    InfoHeader info = s.ReadInfoHeader();
    // Recorded after the info header and any masks, but before the palette.
    const std::size_t headersEnd = source.GetPosition();
    s.CheckLayout(info);
    s.ReadPalette(info);

    // Files of 8 bits or fewer are kept as one palette index per byte, and deeper ones as 32-bit
    // pixels.
    const uint16_t keptBpp = s.fileBpp <= 8 ? 8 : 32;
    const std::size_t keptRow = PLPaddedRowBytes(info.width, keptBpp);
    // The limit is checked on the kept layout, which is what the caller will allocate, before
    // FindPixels touches the data.
    if (keptRow == 0 || !PLFitsBitmapLimit(keptRow, info.height))
        throw PLTextException(PL_ERR_NO_MEMORY, "Out of memory creating bitmap.");
    s.FindPixels(pixelOffset, headersEnd, info);

    const PLPoint resolution{ResolutionFromPelsPerMeter(info.xPels), ResolutionFromPelsPerMeter(info.yPels)};
    // Only 32-bit files set the alpha flag.
    SetInfo(PLBmpInfo(info.width, info.height, keptBpp, resolution, s.fileBpp == 32, false));
}

namespace {

[[noreturn]] void RaiseFormat(const std::string& message)
{
    throw PLTextException::Decoder(PL_ERR_FORMAT, message);
}

void CheckIndexes(const uint8_t* row, int32_t width, int paletteCount)
{
    // With 256 entries every byte value is a valid index, so the scan is skipped.
    if (paletteCount >= 256)
        return;
    uint8_t highest = 0;
    for (int32_t x = 0; x < width; ++x)
        highest = row[x] > highest ? row[x] : highest;
    if (highest >= paletteCount)
        RaiseFormat("Bitmap pixel refers to a palette entry beyond the palette.");
}

void ExpandRow(const uint8_t* in, uint8_t* out, int32_t width, int bpp)
{
    if (bpp == 8) {
        std::memcpy(out, in, static_cast<std::size_t>(width));
        return;
    }
    if (bpp == 4) {
        for (int32_t x = 0; x < width; ++x)
            out[x] = (x & 1) ? in[x >> 1] & 0x0F : in[x >> 1] >> 4;
        return;
    }
    for (int32_t x = 0; x < width; ++x)
        out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
}

}

void PLBmpDecoder::GetImage(PLBmp& bmp)
{
    State& s = *m_state;
    PLDataSource& source = *s.source;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    uint8_t* const* rows = bmp.GetRows();
    if (s.fileBpp <= 8) {
        PLPixel32* palette = bmp.GetPalette();
        // Only paletteCount entries are copied, and the bitmap keeps its own values in the entries
        // above that.
        for (int i = 0; i < s.paletteCount; ++i)
            palette[i] = s.palette[i];
    }
    if (s.compression == kRle8 || s.compression == kRle4) {
        DecodeRle(bmp);
        return;
    }

    // A pixel of 16 or 32 bits through the bit-field masks; without an alpha
    // mask the pixel is opaque.
    const auto putMasked = [&s](uint8_t* p, uint32_t v) {
        p[0] = s.blue.Get(v, 0);
        p[1] = s.green.Get(v, 0);
        p[2] = s.red.Get(v, 0);
        p[3] = s.alpha.Get(v, 255);
    };
    const std::size_t fileRow = PLPaddedRowBytes(width, s.fileBpp);
    const std::size_t rowBytes = PLRowBytes(width, s.fileBpp);
    for (int32_t r = 0; r < height; ++r) {
        // The last row is read without its padding, which matches the amount FindPixels checked.
        const uint8_t* in = source.ReadNBytes(r + 1 < height ? fileRow : rowBytes);
        // Bottom-up files fill the bitmap from its last row upward, so file row 0 of a height-4
        // picture lands in bitmap row 3.
        uint8_t* out = rows[s.topDown ? r : height - 1 - r];
        switch (s.fileBpp) {
        case 1:
        case 4:
        case 8:
            ExpandRow(in, out, width, s.fileBpp);
            // Indexes are checked after expansion, one per byte, so any index at or above
            // paletteCount fails the whole image.
            CheckIndexes(out, width, s.paletteCount);
            break;
        case 16:
            for (int32_t x = 0; x < width; ++x)
                putMasked(out + 4 * static_cast<std::size_t>(x), U16(in + 2 * static_cast<std::size_t>(x)));
            break;
        case 24:
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* q = in + 3 * static_cast<std::size_t>(x);
                uint8_t* p = out + 4 * static_cast<std::size_t>(x);
                p[0] = q[0];
                p[1] = q[1];
                p[2] = q[2];
                p[3] = 255;
            }
            break;
        default: // 32
            if (!s.haveMasks) {
                // Without masks, 32-bit pixels are copied as they are, and the fourth byte becomes
                // alpha.
                std::memcpy(out, in, 4 * static_cast<std::size_t>(width));
                break;
            }
            for (int32_t x = 0; x < width; ++x)
                putMasked(out + 4 * static_cast<std::size_t>(x), U32(in + 4 * static_cast<std::size_t>(x)));
            break;
        }
    }
}

void PLBmpDecoder::DecodeRle(PLBmp& bmp)
{
    State& s = *m_state;
    PLDataSource& source = *s.source;
    const bool four = s.compression == kRle4;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    uint8_t* const* rows = bmp.GetRows();
    int32_t x = 0;
    // RLE rows are bottom-up: put writes file row y into bitmap row height − 1 − y.
    int32_t y = 0; // file row: 0 is the bottom row
    auto put = [&](uint8_t index) {
        if (index >= s.paletteCount)
            RaiseFormat("Bitmap pixel refers to a palette entry beyond the palette.");
        rows[height - 1 - y][x++] = index;
    };
    auto checkRun = [&](int count) {
        if (y >= height)
            RaiseFormat("Bitmap RLE data passes the end of the picture.");
        if (count > width - x)
            RaiseFormat("Bitmap RLE run passes the end of the row.");
    };
    for (;;) {
        const uint8_t* pair = source.ReadNBytes(2);
        const int count = pair[0];
        const uint8_t value = pair[1];
        if (count > 0) {
            checkRun(count);
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0: // end of row
            x = 0;
            // An end-of-row past the last row is allowed here, and only the next run fails in
            // checkRun.
            ++y;
            continue;
        case 1: // end of picture
            return;
        case 2:
            RaiseError(PL_ERR_FORMAT, "Encountered delta escape.");
        default: {
            const int n = value;
            checkRun(n);
            // Absolute mode: n literal indices follow, packed two per byte in RLE4.
            const std::size_t bytes = four ? (static_cast<std::size_t>(n) + 1) / 2 : static_cast<std::size_t>(n);
            // Literal data is padded to an even byte count: RLE4 with n = 5 takes 3 bytes plus 1
            // padding byte.
            const uint8_t* data = source.ReadNBytes(bytes + (bytes & 1));
            for (int i = 0; i < n; ++i)
                put(four ? ((i & 1) ? data[i >> 1] & 0x0F : data[i >> 1] >> 4) : data[i]);
            break;
        }
        }
    }
}
