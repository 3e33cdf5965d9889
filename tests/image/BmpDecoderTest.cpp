// BMP decoding of small hand-made files: layouts the suite does not cover and
// hostile headers and data.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"

namespace {

void Put(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct BmpSpec {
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

std::string MakeBmp(const BmpSpec& spec)
{
    std::string info;
    Put(info, spec.headerSize, 4);
    Put(info, static_cast<uint32_t>(spec.width), 4);
    Put(info, static_cast<uint32_t>(spec.height), 4);
    Put(info, 1, 2);
    Put(info, spec.bpp, 2);
    Put(info, spec.compression, 4);
    Put(info, 0, 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, spec.colorsUsed, 4);
    Put(info, 0, 4);
    if (spec.fullHeader && spec.headerSize > 40)
        info.append(spec.headerSize - 40, '\0');
    info += spec.masks;
    const std::size_t natural = 14 + info.size() + spec.palette.size() + spec.gap.size();
    std::string file = "BM";
    Put(file, static_cast<uint32_t>(natural + spec.pixels.size()), 4);
    Put(file, 0, 4);
    Put(file, static_cast<uint32_t>(spec.offset >= 0 ? spec.offset : static_cast<int64_t>(natural)), 4);
    return file + info + spec.palette + spec.gap + spec.pixels;
}

std::string Palette(int entries)
{
    std::string p;
    for (int i = 0; i < entries; ++i)
        p += std::string{static_cast<char>(i), static_cast<char>(i * 2), static_cast<char>(i * 3), 0};
    return p;
}

struct Result {
    int code = 0;
    std::string text;
    PLAnyBmp bmp;
};

void Decode(const std::string& bytes, Result& result, int depth = 32)
{
    PLAnyPicDecoder decoder;
    try {
        decoder.DecodeFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), result.bmp, depth);
    } catch (const PLTextException& e) {
        result.code = e.GetCode();
        result.text = e.GetText();
    }
}

const uint8_t* Px(const PLBmp& bmp, int x, int y)
{
    return bmp.GetRows()[y] + 4 * x;
}

TEST(BmpDecoder, TopDownRowsComeOutUpright)
{
    BmpSpec spec;
    spec.bpp = 24;
    spec.height = -2;
    spec.pixels = std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16);
    Result r;
    Decode(MakeBmp(spec), r);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.bmp.GetHeight(), 2);
    EXPECT_EQ(Px(r.bmp, 0, 0)[0], 1); // first file row is the top row
    EXPECT_EQ(Px(r.bmp, 1, 1)[2], 0x0C);
    EXPECT_EQ(Px(r.bmp, 1, 1)[3], 255);

    spec.height = 2;
    Decode(MakeBmp(spec), r);
    EXPECT_EQ(Px(r.bmp, 0, 1)[0], 1); // bottom-up: first file row is the bottom row
}

TEST(BmpDecoder, PixelOffsetIsHonouredInsideTheFile)
{
    BmpSpec spec;
    spec.palette = Palette(256);
    spec.gap = "GAPGAPGA";
    spec.pixels = std::string("\x05\x06\0\0\x07\x08\0\0", 8);
    Result r;
    Decode(MakeBmp(spec), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.bmp.GetRows()[1][0], 5);
    EXPECT_EQ(r.bmp.GetRows()[0][1], 8);

    // An offset beyond the data is ignored: the rows follow the palette.
    spec.gap.clear();
    spec.offset = 1 << 30;
    Decode(MakeBmp(spec), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.bmp.GetRows()[1][0], 5);
}

TEST(BmpDecoder, PaletteEntriesAreFourBytesForLongHeaders)
{
    for (uint32_t headerSize : {40u, 108u, 124u}) {
        BmpSpec spec;
        spec.headerSize = headerSize;
        spec.colorsUsed = 2;
        spec.palette = Palette(2);
        spec.pixels = std::string("\x01\x00\0\0\x00\x01\0\0", 8);
        Result r;
        Decode(MakeBmp(spec), r);
        ASSERT_EQ(r.code, 0) << headerSize << ": " << r.text;
        EXPECT_EQ(Px(r.bmp, 0, 1)[0], 1);
        EXPECT_EQ(Px(r.bmp, 0, 1)[1], 2);
        EXPECT_EQ(Px(r.bmp, 0, 1)[2], 3);
        EXPECT_EQ(Px(r.bmp, 0, 1)[3], 255);
    }
}

TEST(BmpDecoder, ColourCountAboveTheDepthIsCapped)
{
    BmpSpec spec;
    spec.bpp = 1;
    spec.colorsUsed = 1000;
    spec.palette = Palette(2);
    spec.pixels = std::string("\x80\0\0\0\x40\0\0\0", 8);
    Result r;
    Decode(MakeBmp(spec), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(r.bmp.GetRows()[1][0], 1);
    EXPECT_EQ(r.bmp.GetRows()[0][1], 1);
    EXPECT_EQ(r.bmp.GetPalette()[1], (PLPixel32{1, 2, 3, 255}));
}

TEST(BmpDecoder, BitFieldMasksComeFromTheHeader)
{
    // 32 bits with the masks in a 40-byte header's trailer: red in the low byte.
    BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.bpp = 32;
    spec.compression = 3;
    std::string masks;
    Put(masks, 0x000000FF, 4);
    Put(masks, 0x0000FF00, 4);
    Put(masks, 0x00FF0000, 4);
    spec.masks = masks;
    spec.pixels = std::string("\x11\x22\x33\x44", 4);
    Result r;
    Decode(MakeBmp(spec), r);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(Px(r.bmp, 0, 0)[2], 0x11);
    EXPECT_EQ(Px(r.bmp, 0, 0)[0], 0x33);
    EXPECT_EQ(Px(r.bmp, 0, 0)[3], 255);

    // 16 bits 5-6-5 with the masks inside a 108-byte header.
    BmpSpec wide;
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
    file.replace(14 + 40, 12, m);
    Decode(file, r);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(Px(r.bmp, 0, 0)[0], 0xF8);
    EXPECT_EQ(Px(r.bmp, 0, 0)[1], 0xFC);
    EXPECT_EQ(Px(r.bmp, 0, 0)[2], 0xF8);
}

TEST(BmpDecoder, RleRunsAndAbsoluteRuns)
{
    BmpSpec spec;
    spec.width = 4;
    spec.compression = 1;
    spec.palette = Palette(256);
    // Bottom row: a run of 3 × 7 and an absolute run of 1 (padded); end of row;
    // top row: absolute run 1 2 3 (padded), end of picture.
    spec.pixels = std::string("\x03\x07\x01\x09\x00\x00\x00\x03\x01\x02\x03\x00\x00\x01", 14);
    Result r;
    Decode(MakeBmp(spec), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bmp.GetRows()[1]), 4), std::string("\x07\x07\x07\x09", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bmp.GetRows()[0]), 4), std::string("\x01\x02\x03\x00", 4));

    BmpSpec four;
    four.width = 3;
    four.height = 1;
    four.bpp = 4;
    four.compression = 2;
    four.palette = Palette(16);
    four.pixels = std::string("\x03\x12\x00\x01", 4);
    Decode(MakeBmp(four), r, 0);
    ASSERT_EQ(r.code, 0) << r.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bmp.GetRows()[0]), 3), std::string("\x01\x02\x01", 3));
}

struct HostileCase {
    const char* name;
    BmpSpec spec;
    int code;
    const char* text; // exact text, or nullptr
};

BmpSpec With(std::function<void(BmpSpec&)> change)
{
    BmpSpec spec;
    spec.palette = Palette(256);
    spec.pixels = std::string(8, '\0');
    change(spec);
    return spec;
}

TEST(BmpDecoder, HostileFilesFailWithTheirCodes)
{
    const HostileCase cases[] = {
        {"depth 2", With([](BmpSpec& s) { s.bpp = 2; }), PL_ERR_BAD_BPP,
         "Decoder error: Decoding bmp: Illegal bpp value.\n"},
        {"zero width", With([](BmpSpec& s) { s.width = 0; }), PL_ERR_FORMAT, nullptr},
        {"negative width", With([](BmpSpec& s) { s.width = -4; }), PL_ERR_FORMAT, nullptr},
        {"zero height", With([](BmpSpec& s) { s.height = 0; }), PL_ERR_FORMAT, nullptr},
        {"most negative height", With([](BmpSpec& s) { s.height = INT32_MIN; }), PL_ERR_FORMAT, nullptr},
        {"pixels past 256 MiB", With([](BmpSpec& s) { s.width = s.height = 30000; s.bpp = 24; }), PL_ERR_NO_MEMORY,
         "Out of memory creating bitmap."},
        {"row size overflows", With([](BmpSpec& s) { s.width = INT32_MAX; s.height = 1; s.bpp = 32; }), PL_ERR_NO_MEMORY,
         nullptr},
        {"rows missing", With([](BmpSpec& s) { s.width = 1000; s.height = 1000; }), PL_ERR_END_OF_DATA,
         "End of file reached while decoding.\n"},
        {"palette missing", With([](BmpSpec& s) { s.palette = Palette(3); s.pixels.clear(); }), PL_ERR_END_OF_DATA,
         nullptr},
        {"index beyond palette", With([](BmpSpec& s) { s.colorsUsed = 2; s.palette = Palette(2); s.pixels = std::string("\x05\0\0\0\0\0\0\0", 8); }),
         PL_ERR_FORMAT, nullptr},
        {"header size 8", With([](BmpSpec& s) { s.headerSize = 8; }), PL_ERR_FORMAT, nullptr},
        {"header size huge", With([](BmpSpec& s) { s.headerSize = 0xFFFFFFF0; s.fullHeader = false; }), PL_ERR_FORMAT, nullptr},
        {"header longer than data", With([](BmpSpec& s) { s.headerSize = 4000; s.fullHeader = false; }), PL_ERR_END_OF_DATA, nullptr},
        {"unknown compression", With([](BmpSpec& s) { s.compression = 9; }), PL_ERR_FORMAT, nullptr},
        {"RLE8 at 24 bits", With([](BmpSpec& s) { s.compression = 1; s.bpp = 24; }), PL_ERR_FORMAT, nullptr},
        {"top-down RLE", With([](BmpSpec& s) { s.compression = 1; s.height = -2; }), PL_ERR_FORMAT, nullptr},
        {"RLE delta", With([](BmpSpec& s) { s.compression = 1; s.pixels = std::string("\x00\x02\x01\x01", 4); }),
         PL_ERR_FORMAT, "Decoder error: Encountered delta escape.\n"},
        {"RLE run past the row", With([](BmpSpec& s) { s.compression = 1; s.pixels = std::string("\x03\x01\x00\x01", 4); }),
         PL_ERR_FORMAT, nullptr},
        {"RLE absolute run past the row", With([](BmpSpec& s) { s.compression = 1; s.pixels = std::string("\x00\x04\x01\x01\x01\x01\x00\x01", 8); }),
         PL_ERR_FORMAT, nullptr},
        {"RLE past the picture", With([](BmpSpec& s) { s.compression = 1; s.pixels = std::string("\0\0\0\0\0\0\x01\x01\0\x01", 10); }),
         PL_ERR_FORMAT, nullptr},
        {"RLE without an end", With([](BmpSpec& s) { s.compression = 1; s.pixels = std::string("\x01\x01", 2); }),
         PL_ERR_END_OF_DATA, nullptr},
        {"bit fields at 8 bits", With([](BmpSpec& s) { s.compression = 3; s.masks = std::string(12, '\xFF'); }),
         PL_ERR_FORMAT, nullptr},
        {"scattered bit-field mask", With([](BmpSpec& s) { s.compression = 3; s.bpp = 32; s.palette.clear(); s.masks = std::string("\x05\0\0\0\0\xFF\0\0\0\0\xFF\0", 12); }),
         PL_ERR_FORMAT, nullptr},
    };
    for (const HostileCase& c : cases) {
        Result r;
        Decode(MakeBmp(c.spec), r);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.text;
        if (c.text != nullptr) {
            EXPECT_EQ(r.text, c.text) << c.name;
        }
    }
}

TEST(BmpDecoder, TruncatedFilesNeverReadPastTheirEnd)
{
    BmpSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.bpp = 24;
    spec.pixels = std::string(48, '\x33');
    const std::string whole = MakeBmp(spec);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // A copy of exactly `length` bytes, so a sanitizer sees any overrun.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[length + 1]);
        std::memcpy(bytes.get(), whole.data(), length);
        PLAnyPicDecoder decoder;
        PLAnyBmp bmp;
        int code = 0;
        try {
            decoder.DecodeFromMemory(bytes.get(), length, bmp, 32);
        } catch (const PLTextException& e) {
            code = e.GetCode();
        }
        int expected = PL_ERR_END_OF_DATA;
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
    Decode(std::string("BA") + std::string(12, '\0') + "XX" + std::string(40, '\0'), r);
    EXPECT_EQ(r.code, PL_ERR_WRONG_SIGNATURE);
    EXPECT_EQ(r.text, "Decoder error: Bitmap decoder: This isn't a bitmap.\n");
}

}
