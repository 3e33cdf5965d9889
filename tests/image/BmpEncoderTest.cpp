/*
 * Tests PLBmpEncoder by writing bitmaps into a temporary folder and checking the file's header
 * fields and pixel rows byte by byte, then reading the files back with PLAnyPicDecoder. U32At
 * reads the little-endian 32-bit fields of the written file. Unwritable paths and an empty bitmap
 * must fail with an error code.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLBmpEncoder.h"
#include "image/PLTextException.h"
#include "image/PLWinBmp.h"
#include "support/TempDir.h"

namespace {

uint32_t U32At(const std::string& s, std::size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(BmpEncoder, ThreeByTwoAtThirtyTwoBitsIsSeventyEightBytes)
{
    testsupport::TempDir dir;
    PLAnyBmp bmp;
    // The alpha flag is set, yet the file is written at 24 bits, so alpha 7 does not appear in it.
    bmp.Create(3, 2, 32, true, false, nullptr, 0, PLPoint{72, 96});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = bmp.GetRows()[y] + 4 * x;
            p[0] = static_cast<uint8_t>(10 * y + x);
            p[1] = 100;
            p[2] = 200;
            p[3] = 7;
        }
    PLBmpEncoder().EncodeToFile(dir.file("out.bmp"), bmp);
    const std::string file = testsupport::ReadFile(dir.file("out.bmp"));
    // 14 + 40 header bytes, plus 2 rows of 3 × 3 = 9 bytes each padded to 12, give 78.
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(U32At(file, 2), 78u);
    EXPECT_EQ(U32At(file, 6), 0u);
    EXPECT_EQ(U32At(file, 10), 54u);
    EXPECT_EQ(U32At(file, 14), 40u);
    EXPECT_EQ(U32At(file, 18), 3u);
    EXPECT_EQ(U32At(file, 22), 2u);
    EXPECT_EQ(U32At(file, 26), 1u | (24u << 16)); // planes 1, 24 bits
    EXPECT_EQ(U32At(file, 30), 0u);
    // 72 / 0.0254 is 2834.6, which rounds to 2835; 96 / 0.0254 is 3779.5, which rounds to 3780.
    EXPECT_EQ(U32At(file, 38), 2835u); // 72 dpi
    EXPECT_EQ(U32At(file, 42), 3780u); // 96 dpi
    // Bottom row first: pixel (0, 1) then (1, 1), (2, 1), three filler bytes.
    EXPECT_EQ(file.substr(54, 12), std::string("\x0A\x64\xC8\x0B\x64\xC8\x0C\x64\xC8\0\0\0", 12));
    EXPECT_EQ(file.substr(66, 12), std::string("\x00\x64\xC8\x01\x64\xC8\x02\x64\xC8\0\0\0", 12));
}

TEST(BmpEncoder, PaletteBitmapsRoundTrip)
{
    testsupport::TempDir dir;
    for (uint16_t bpp : {uint16_t{1}, uint16_t{8}}) {
        PLWinBmp bmp;
        bmp.Create(5, 3, bpp, false, false);
        bmp.GetPalette()[1] = PLPixel32{9, 8, 7, 255};
        bmp.GetRows()[0][0] = bpp == 8 ? 1 : 0x80;
        bmp.GetRows()[2][0] = bpp == 8 ? 1 : 0x08;
        PLBmpEncoder().EncodeToFile(dir.file("pal.bmp"), bmp);
        const std::string file = testsupport::ReadFile(dir.file("pal.bmp"));
        // The palette takes 4 << bpp bytes. At 8 bits, 54 + 1024 + 3 × 8 = 1102. At 1 bit, 54 + 8
        // + 3 × 4 = 74, since 5 bits fill 1 byte padded to 4.
        EXPECT_EQ(file.size(), 54u + (4u << bpp) + 3u * (bpp == 8 ? 8u : 4u)) << bpp;
        PLAnyBmp back;
        // Depth 0 keeps both files as 8-bit palette bitmaps.
        PLAnyPicDecoder().DecodeFromFile(dir.file("pal.bmp"), back, 0);
        ASSERT_EQ(back.GetBitsPerPixel(), 8);
        EXPECT_EQ(back.GetRows()[0][0], 1);
        // At 1 bit the highest bit is the leftmost pixel, so 0x08 is pixel 4.
        EXPECT_EQ(back.GetRows()[2][bpp == 8 ? 0 : 4], 1);
        EXPECT_EQ(back.GetPalette()[1], (PLPixel32{9, 8, 7, 255}));
    }
}

TEST(BmpEncoder, DecodeOfTheWrittenFileGivesThePixelsBack)
{
    testsupport::TempDir dir;
    PLAnyBmp bmp;
    bmp.Create(7, 5, 32, false, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7 * 4; ++x)
            bmp.GetRows()[y][x] = static_cast<uint8_t>(x % 4 == 3 ? 255 : 31 * y + 7 * x);
    PLBmpEncoder().EncodeToFile(dir.file("rt.bmp"), bmp);
    PLAnyBmp back;
    PLAnyPicDecoder().DecodeFromFile(dir.file("rt.bmp"), back, 32);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(back.GetRows()[y], bmp.GetRows()[y], 7 * 4), 0) << y;
}

TEST(BmpEncoder, UnwritablePathsGiveOpeningErrors)
{
    PLAnyBmp bmp;
    bmp.Create(1, 1, 32, false, false);
    const imagetest::ImageError error =
        imagetest::ErrorOf([&] { PLBmpEncoder().EncodeToFile(testsupport::TestRoot() + "/no/such/folder/x.bmp", bmp); });
    EXPECT_EQ(error.code, PL_ERR_PATH_NOT_FOUND);
    EXPECT_NE(error.text.find("Opening "), std::string::npos);
    EXPECT_NE(error.text.find(" failed: No such file or directory"), std::string::npos);
    PLAnyBmp empty;
    // A default-constructed bitmap cannot be written; any nonzero code is accepted.
    EXPECT_NE(imagetest::ErrorOf([&] { PLBmpEncoder().EncodeToFile(testsupport::TestRoot() + "/e.bmp", empty); }).code, 0);
}

}
