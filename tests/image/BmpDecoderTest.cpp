// BMP decoding of small hand-made files: layouts the suite does not cover and
// hostile headers and data.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"

namespace {

void Put(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Describes one hand-made BMP. The defaults give an uncompressed 2 × 2 file at 8 bits with a
// 40-byte info header and no palette.
struct BmpFields {
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bpp = 8;
    uint32_t compression = 0;
    std::string palette;
    std::string pixels;
    uint32_t colorsUsed = 0;
    uint32_t headerSize = 40;
    std::string masks;           // written right after a 40-byte header
    int64_t offset = -1;         // pixel offset; -1: right after the palette
    std::string gap;             // bytes between the palette and the pixels
    bool fullHeader = true;      // write all headerSize bytes of the info header
};

// Writes the 14-byte file header, then the info header, masks, palette, gap and pixels in that
// order. The file-size field and the default pixel offset are computed from those parts; with the
// defaults the pixels start at 14 + 40 = 54.
std::string MakeBmp(const BmpFields& fields)
{
    std::string info;
    Put(info, fields.headerSize, 4);
    Put(info, static_cast<uint32_t>(fields.width), 4);
    Put(info, static_cast<uint32_t>(fields.height), 4);
    Put(info, 1, 2);
    Put(info, fields.bpp, 2);
    Put(info, fields.compression, 4);
    // The image-size field is 0, then 2835 pixels per metre in both directions, the colours-used
    // count, and 0 important colours.
    Put(info, 0, 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, fields.colorsUsed, 4);
    Put(info, 0, 4);
    // With fullHeader false, headerSize claims more bytes than are written, which lets the hostile
    // cases describe headers larger than the data.
    if (fields.fullHeader && fields.headerSize > 40)
        info.append(fields.headerSize - 40, '\0');
    info += fields.masks;
    const std::size_t natural = 14 + info.size() + fields.palette.size() + fields.gap.size();
    std::string file = "BM";
    Put(file, static_cast<uint32_t>(natural + fields.pixels.size()), 4);
    Put(file, 0, 4);
    // Any explicit offset is written as given, even one past the end of the file.
    Put(file, static_cast<uint32_t>(fields.offset >= 0 ? fields.offset : static_cast<int64_t>(natural)), 4);
    return file + info + fields.palette + fields.gap + fields.pixels;
}

// Entry i holds the bytes i, 2i, 3i, 0, so entry 1 decodes to the channel bytes 1, 2, 3.
std::string Palette(int entries)
{
    std::string p;
    for (int i = 0; i < entries; ++i)
        p += std::string{static_cast<char>(i), static_cast<char>(i * 2), static_cast<char>(i * 3), 0};
    return p;
}

// Holds the decoder's error code and text, plus the bitmap it filled.
struct Result : imagetest::ImageError {
    PLAnyBmp bmp;
};

void Decode(const std::string& bytes, Result& result, int depth = 32)
{
    // Assigns only the ImageError base, leaving bmp as the decoder left it. Tests pass depth 0 to
    // keep palette pictures at 8 bits.
    static_cast<imagetest::ImageError&>(result) = imagetest::DecodeBytes(bytes, result.bmp, depth);
}

// Bytes 0 to 3 of a pixel are blue, green, red and alpha; the bit-field test shows red landing at
// index 2.
const uint8_t* Px(const PLBmp& bmp, int x, int y)
{
    return bmp.GetRows()[y] + 4 * x;
}

TEST(BmpDecoder, TopDownRowsComeOutUpright)
{
    BmpFields fields;
    fields.bpp = 24;
    // A negative height marks top-down rows. Each row is 2 × 3 = 6 bytes, padded to 8.
    fields.height = -2;
    fields.pixels = std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16);
    Result r;
    Decode(MakeBmp(fields), r);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.bmp.GetHeight(), 2);
    EXPECT_EQ(Px(r.bmp, 0, 0)[0], 1); // first file row is the top row
    EXPECT_EQ(Px(r.bmp, 1, 1)[2], 0x0C);
    // 24-bit input gains alpha 255 at 32 bits.
    EXPECT_EQ(Px(r.bmp, 1, 1)[3], 255);

    fields.height = 2;
    Decode(MakeBmp(fields), r);
    EXPECT_EQ(Px(r.bmp, 0, 1)[0], 1); // bottom-up: first file row is the bottom row
}

TEST(BmpDecoder, PixelOffsetIsHonouredInsideTheFile)
{
    BmpFields fields;
    fields.palette = Palette(256);
    fields.gap = "GAPGAPGA";
    fields.pixels = std::string("\x05\x06\0\0\x07\x08\0\0", 8);
    Result r;
    // The default offset counts the 8-byte gap, so the decoder must seek past it instead of
    // reading straight after the palette.
    Decode(MakeBmp(fields), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    // The first file row (5, 6) is the bottom row, row 1. The second (7, 8) is row 0.
    EXPECT_EQ(r.bmp.GetRows()[1][0], 5);
    EXPECT_EQ(r.bmp.GetRows()[0][1], 8);

    // An offset beyond the data is ignored: the rows follow the palette.
    fields.gap.clear();
    // 2^30 lies far beyond the end of the file.
    fields.offset = 1 << 30;
    Decode(MakeBmp(fields), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.bmp.GetRows()[1][0], 5);
}

TEST(BmpDecoder, PaletteEntriesAreFourBytesForLongHeaders)
{
    // MakeBmp pads the 108- and 124-byte headers with zeros, so the palette starts later and still
    // has 4 bytes per entry.
    for (uint32_t headerSize : {40u, 108u, 124u}) {
        BmpFields fields;
        fields.headerSize = headerSize;
        fields.colorsUsed = 2;
        fields.palette = Palette(2);
        fields.pixels = std::string("\x01\x00\0\0\x00\x01\0\0", 8);
        Result r;
        Decode(MakeBmp(fields), r);
        ASSERT_EQ(r.code, 0) << headerSize << ": " << r.text;
        EXPECT_EQ(Px(r.bmp, 0, 1)[0], 1);
        EXPECT_EQ(Px(r.bmp, 0, 1)[1], 2);
        EXPECT_EQ(Px(r.bmp, 0, 1)[2], 3);
        // The alpha is 255 even though the palette entry's fourth byte is 0.
        EXPECT_EQ(Px(r.bmp, 0, 1)[3], 255);
    }
}

TEST(BmpDecoder, ColourCountAboveTheDepthIsCapped)
{
    BmpFields fields;
    fields.bpp = 1;
    // A 1-bit picture allows only 2 entries. Reading 1000 four-byte entries would run past the end
    // of this file.
    fields.colorsUsed = 1000;
    fields.palette = Palette(2);
    // 0x80 sets the left pixel of the bottom row and 0x40 sets the second pixel of the top row. At
    // depth 0 these come out as 8-bit indices.
    fields.pixels = std::string("\x80\0\0\0\x40\0\0\0", 8);
    Result r;
    Decode(MakeBmp(fields), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.bmp.GetRows()[1][0], 1);
    EXPECT_EQ(r.bmp.GetRows()[0][1], 1);
    EXPECT_EQ(r.bmp.GetPalette()[1], (PLPixel32{1, 2, 3, 255}));
}

TEST(BmpDecoder, BitFieldMasksComeFromTheHeader)
{
    // 32 bits with the masks in a 40-byte header's trailer: red in the low byte.
    BmpFields fields;
    fields.width = 1;
    fields.height = 1;
    fields.bpp = 32;
    // Compression 3 means bit fields, with the three masks written after the 40-byte header.
    fields.compression = 3;
    std::string masks;
    Put(masks, 0x000000FF, 4);
    Put(masks, 0x0000FF00, 4);
    Put(masks, 0x00FF0000, 4);
    fields.masks = masks;
    fields.pixels = std::string("\x11\x22\x33\x44", 4);
    Result r;
    Decode(MakeBmp(fields), r);
    ASSERT_EQ(r.code, 0) << r.text;
    // 0x11 sits under the red mask and 0x33 under the blue one. The top byte 0x44 is covered by no
    // mask, and alpha comes out as 255.
    EXPECT_EQ(Px(r.bmp, 0, 0)[2], 0x11);
    EXPECT_EQ(Px(r.bmp, 0, 0)[0], 0x33);
    EXPECT_EQ(Px(r.bmp, 0, 0)[3], 255);

    // 16 bits 5-6-5 with the masks inside a 108-byte header.
    BmpFields wide;
    wide.width = 1;
    wide.height = 1;
    wide.bpp = 16;
    wide.compression = 3;
    wide.headerSize = 108;
    wide.pixels = std::string("\xFF\xFF\0\0", 4);
    std::string file = MakeBmp(wide);
    std::string m;
    Put(m, 0xF800, 4);
    Put(m, 0x07E0, 4);
    Put(m, 0x001F, 4);
    // Overwrites the first 12 zero bytes after the first 40 header bytes, which is where a
    // 108-byte header holds its masks.
    file.replace(14 + 40, 12, m);
    Decode(file, r);
    ASSERT_EQ(r.code, 0) << r.text;
    // All-ones channels widen by shifting: the 5-bit 0x1F becomes 0xF8 and the 6-bit 0x3F becomes
    // 0xFC.
    EXPECT_EQ(Px(r.bmp, 0, 0)[0], 0xF8);
    EXPECT_EQ(Px(r.bmp, 0, 0)[1], 0xFC);
    EXPECT_EQ(Px(r.bmp, 0, 0)[2], 0xF8);
}

TEST(BmpDecoder, RleRunsAndAbsoluteRuns)
{
    BmpFields fields;
    fields.width = 4;
    fields.compression = 1;
    fields.palette = Palette(256);
    // Bottom row: a run of 3 × 7 and an absolute run of 1 (padded); end of row;
    // top row: absolute run 1 2 3 (padded), end of picture.
    fields.pixels = std::string("\x03\x07\x01\x09\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01", 14);
    Result r;
    Decode(MakeBmp(fields), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bmp.GetRows()[1]), 4), std::string("\x07\x07\x07\x09", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bmp.GetRows()[0]), 4), std::string("\x01\x02\x03\x00", 4));

    BmpFields four;
    four.width = 3;
    four.height = 1;
    four.bpp = 4;
    // Compression 2 is RLE4. A run of 3 from 0x12 alternates its nibbles as 1, 2, 1, and 00 01
    // ends the picture.
    four.compression = 2;
    four.palette = Palette(16);
    four.pixels = std::string("\x03\x12\x00\x01", 4);
    Decode(MakeBmp(four), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bmp.GetRows()[0]), 3), std::string("\x01\x02\x01", 3));
}

// One hostile file, the error code it must end with, and optionally the exact error text.
struct HostileCase {
    const char* name;
    BmpFields fields;
    int code;
    const char* text; // exact text, or nullptr
};

// Starts from a valid 2 × 2 8-bit file with a 256-entry palette and 8 zero pixel bytes, then
// applies one change.
BmpFields With(std::function<void(BmpFields&)> change)
{
    BmpFields fields;
    fields.palette = Palette(256);
    fields.pixels = std::string(8, '\0');
    change(fields);
    return fields;
}

TEST(BmpDecoder, HostileFilesFailWithTheirCodes)
{
    // Worked sizes: 30000 × 30000 at the 32-bit target is 3.6 × 10^9 bytes, far past 256 MiB. A
    // 1000 × 1000 8-bit picture needs 1,000,000 pixel bytes, but only 8 are present. The scattered
    // mask 0x05 has non-adjacent bits. A 4000-byte header is larger than the file, while
    // 0xFFFFFFF0 is refused as a format error instead.
    const HostileCase cases[] = {
        {"depth 2", With([](BmpFields& s) { s.bpp = 2; }), PL_ERR_BAD_BPP,
         "Decoder error: Decoding bmp: Illegal bpp value.\n"},
        {"zero width", With([](BmpFields& s) { s.width = 0; }), PL_ERR_FORMAT, nullptr},
        {"negative width", With([](BmpFields& s) { s.width = -4; }), PL_ERR_FORMAT, nullptr},
        {"zero height", With([](BmpFields& s) { s.height = 0; }), PL_ERR_FORMAT, nullptr},
        {"most negative height", With([](BmpFields& s) { s.height = INT32_MIN; }), PL_ERR_FORMAT, nullptr},
        {"pixels past 256 MiB", With([](BmpFields& s) { s.width = s.height = 30000; s.bpp = 24; }), PL_ERR_NO_MEMORY,
         "Out of memory creating bitmap."},
        {"row size overflows", With([](BmpFields& s) { s.width = INT32_MAX; s.height = 1; s.bpp = 32; }), PL_ERR_NO_MEMORY,
         nullptr},
        {"rows missing", With([](BmpFields& s) { s.width = 1000; s.height = 1000; }), PL_ERR_END_OF_DATA,
         "End of file reached while decoding.\n"},
        {"palette missing", With([](BmpFields& s) { s.palette = Palette(3); s.pixels.clear(); }), PL_ERR_END_OF_DATA,
         nullptr},
        {"index beyond palette", With([](BmpFields& s) { s.colorsUsed = 2; s.palette = Palette(2); s.pixels = std::string("\x05\0\0\0\0\0\0\0", 8); }),
         PL_ERR_FORMAT, nullptr},
        {"header size 8", With([](BmpFields& s) { s.headerSize = 8; }), PL_ERR_FORMAT, nullptr},
        {"header size huge", With([](BmpFields& s) { s.headerSize = 0xFFFFFFF0; s.fullHeader = false; }), PL_ERR_FORMAT, nullptr},
        {"header longer than data", With([](BmpFields& s) { s.headerSize = 4000; s.fullHeader = false; }), PL_ERR_END_OF_DATA, nullptr},
        {"unknown compression", With([](BmpFields& s) { s.compression = 9; }), PL_ERR_FORMAT, nullptr},
        {"RLE8 at 24 bits", With([](BmpFields& s) { s.compression = 1; s.bpp = 24; }), PL_ERR_FORMAT, nullptr},
        {"top-down RLE", With([](BmpFields& s) { s.compression = 1; s.height = -2; }), PL_ERR_FORMAT, nullptr},
        {"RLE delta", With([](BmpFields& s) { s.compression = 1; s.pixels = std::string("\x00\x02\x01\x01", 4); }),
         PL_ERR_FORMAT, "Decoder error: Encountered delta escape.\n"},
        {"RLE run past the row", With([](BmpFields& s) { s.compression = 1; s.pixels = std::string("\x03\x01\x00\x01", 4); }),
         PL_ERR_FORMAT, nullptr},
        {"RLE absolute run past the row", With([](BmpFields& s) { s.compression = 1; s.pixels = std::string("\x00\x04\x01\x01\x01\x01\x00\x01", 8); }),
         PL_ERR_FORMAT, nullptr},
        {"RLE past the picture", With([](BmpFields& s) { s.compression = 1; s.pixels = std::string("\0\0\0\0\0\0\x01\x01\0\x01", 10); }),
         PL_ERR_FORMAT, nullptr},
        {"RLE without an end", With([](BmpFields& s) { s.compression = 1; s.pixels = std::string("\x01\x01", 2); }),
         PL_ERR_END_OF_DATA, nullptr},
        {"bit fields at 8 bits", With([](BmpFields& s) { s.compression = 3; s.masks = std::string(12, '\xFF'); }),
         PL_ERR_FORMAT, nullptr},
        {"scattered bit-field mask", With([](BmpFields& s) { s.compression = 3; s.bpp = 32; s.palette.clear(); s.masks = std::string("\x05\0\0\0\0\xFF\0\0\0\0\xFF\0", 12); }),
         PL_ERR_FORMAT, nullptr},
    };
    for (const HostileCase& c : cases) {
        Result r;
        Decode(MakeBmp(c.fields), r);
        // The exact text is checked only when a case gives one.
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.text;
        if (c.text != nullptr) {
            EXPECT_EQ(r.text, c.text) << c.name;
        }
    }
}

TEST(BmpDecoder, TruncatedFilesNeverReadPastTheirEnd)
{
    BmpFields fields;
    fields.width = 5;
    fields.height = 3;
    fields.bpp = 24;
    fields.pixels = std::string(48, '\x33');
    const std::string whole = MakeBmp(fields);
    // Tries every prefix shorter than the whole file. Rows of 5 × 3 = 15 bytes pad to 16, so the
    // 48 pixel bytes end with one padding byte.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        PLAnyBmp bmp;
        const int code = imagetest::DecodeBytes(whole.substr(0, length), bmp).code;
        int expected = PL_ERR_END_OF_DATA;
        // With fewer than 2 bytes there is no signature to recognise.
        if (length < 2)
            expected = PL_ERR_UNKNOWN_FILE_TYPE;
        else if (length >= whole.size() - 1) // only the last row's padding is missing
            expected = 0;
        EXPECT_EQ(code, expected) << length;
    }
}

TEST(BmpDecoder, SignatureErrors)
{
    Result r;
    // The leading BA is taken as a bitmap-array wrapper, as with the suite's ba-bm.bmp, so the
    // check that fails is on the XX at byte 14.
    Decode(std::string("BA") + std::string(12, '\0') + "XX" + std::string(40, '\0'), r);
    EXPECT_EQ(r.code, PL_ERR_WRONG_SIGNATURE);
    EXPECT_EQ(r.text, "Decoder error: Bitmap decoder: This isn't a bitmap.\n");
}

}
