/*
 * Unit tests for PLAnyBmp and PLWinBmp through their shared PLBmp interface. They cover the
 * default grey palettes, PLWinBmp's DIB memory layout, Create's copying, clearing and size limits,
 * CopyFrom's depth conversions, and SetAlphaFromMask. The two local helpers read or write one
 * pixel as four bytes at column 4 * x of the row table, so they are only meaningful on 32-bit
 * bitmaps. Failures are captured with imagetest::ErrorOf and compared by their PL error code.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyBmp.h"
#include "image/PLTextException.h"
#include "image/PLWinBmp.h"

namespace {


void SetPixel(PLBmp& bmp, int x, int y, PLPixel32 c)
{
    // memcpy copies the four bytes with no alignment requirement. There is no bounds check, so x
    // and y must be inside a 32-bit bitmap.
    std::memcpy(bmp.GetRows()[y] + 4 * x, &c, 4);
}

PLPixel32 Pixel(const PLBmp& bmp, int x, int y)
{
    PLPixel32 c;
    std::memcpy(&c, bmp.GetRows()[y] + 4 * x, 4);
    return c;
}

TEST(Bitmap, DefaultPalettesAreGreyRamps)
{
    PLAnyBmp bmp;
    // Each step makes the last entry 255: 1 × 255, 15 × 17 and 255 × 1.
    for (const auto& [bpp, step] : {std::pair{1, 255}, {4, 17}, {8, 1}}) {
        bmp.Create(3, 2, static_cast<uint16_t>(bpp), false, false);
        // 1 << bpp gives 2, 16 and 256 entries.
        ASSERT_EQ(bmp.GetNumColors(), 1 << bpp);
        for (int i = 0; i < bmp.GetNumColors(); ++i) {
            const auto grey = static_cast<uint8_t>(i * step);
            EXPECT_EQ(bmp.GetPalette()[i], (PLPixel32{grey, grey, grey, 255})) << bpp << " bits, entry " << i;
        }
    }
    bmp.Create(3, 2, 32, false, false);
    // A 32-bit bitmap has no palette.
    EXPECT_EQ(bmp.GetPalette(), nullptr);
}

TEST(Bitmap, WinBmpKeepsTheDibLayout)
{
    PLWinBmp bmp;
    // A default-constructed PLWinBmp is already 16 × 16 at 8 bits.
    EXPECT_EQ(bmp.GetWidth(), 16);
    EXPECT_EQ(bmp.GetHeight(), 16);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 8);

    bmp.Create(3, 5, 24, false, false);
    const PLBitmapInfoHeader* header = bmp.GetHeader();
    EXPECT_EQ(header->size, 40u);
    EXPECT_EQ(header->width, 3);
    EXPECT_EQ(header->height, 5);
    EXPECT_EQ(header->planes, 1);
    EXPECT_EQ(header->bitCount, 24);
    EXPECT_EQ(header->compression, 0u);
    // Rows padded to four bytes, bottom row first in memory, top row first in the table.
    EXPECT_EQ(bmp.GetBytesPerLine(), 12u);
    // With five rows of 12 bytes, row 4 (the bottom) starts at the bits and row 0 starts 4 × 12 =
    // 48 bytes later.
    EXPECT_EQ(bmp.GetRows()[4], bmp.GetBits());
    EXPECT_EQ(bmp.GetRows()[0], bmp.GetBits() + 4 * 12);
    // At 24 bits there is no palette, so the pixels follow the 40-byte header directly.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(header) + 40, bmp.GetBits());

    bmp.Create(2, 2, 8, false, false);
    // The palette sits between the header and the pixels.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(bmp.GetPalette()), reinterpret_cast<const uint8_t*>(bmp.GetHeader()) + 40);
    // 256 palette entries of 4 bytes make the 1024 bytes between the header and the pixels.
    EXPECT_EQ(bmp.GetBits(), reinterpret_cast<const uint8_t*>(bmp.GetHeader()) + 40 + 1024);
}

TEST(Bitmap, CreateCopiesSourceRowsWithStride)
{
    const uint8_t source[] = {1, 2, 3, 99, 4, 5, 6, 99};
    PLAnyBmp bmp;
    // The fourth argument sets HasAlpha and the fifth sets IsGreyscale, as the tests here show. A
    // stride of 4 skips the filler byte 99 after each 3-byte source row, so row 1 is read from
    // source + 4.
    bmp.Create(3, 2, 8, false, true, source, 4, PLPoint{72, 96});
    EXPECT_EQ(std::memcmp(bmp.GetRows()[0], source, 3), 0);
    EXPECT_EQ(std::memcmp(bmp.GetRows()[1], source + 4, 3), 0);
    EXPECT_TRUE(bmp.IsGreyscale());
    EXPECT_EQ(bmp.GetResolution(), (PLPoint{72, 96}));
}

TEST(Bitmap, CreateAgainAtTheSameSizeGivesClearPixels)
{
    PLAnyBmp any;
    PLWinBmp win;
    // The same checks run on both classes through the base pointer.
    for (PLBmp* bmp : {static_cast<PLBmp*>(&any), static_cast<PLBmp*>(&win)}) {
        bmp->Create(5, 4, 32, false, false);
        for (int y = 0; y < 4; ++y)
            std::memset(bmp->GetRows()[y], 0xAB, 20);
        // Creating again at the same size must zero the pixels, not keep the 0xAB bytes written
        // above.
        bmp->Create(5, 4, 32, false, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(bmp->GetRows()[y][x], 0) << x << "," << y;
        bmp->Create(4, 5, 8, false, false); // same byte count, other shape
        // After a 32-bit bitmap, which has no palette, the 8-bit one gets the default grey ramp
        // again.
        EXPECT_EQ(bmp->GetPalette()[200], (PLPixel32{200, 200, 200, 255}));
        EXPECT_EQ(bmp->GetRows()[4][3], 0);
    }
}

TEST(Bitmap, CreateRefusesBadSizesBeforeAllocating)
{
    PLAnyBmp bmp;
    // Zero width, negative height and a depth of 16 are all refused as format errors.
    EXPECT_EQ(imagetest::ErrorOf([&] { bmp.Create(0, 5, 32, false, false); }).code, PL_ERR_FORMAT);
    EXPECT_EQ(imagetest::ErrorOf([&] { bmp.Create(5, -1, 32, false, false); }).code, PL_ERR_FORMAT);
    EXPECT_EQ(imagetest::ErrorOf([&] { bmp.Create(5, 5, 16, false, false); }).code, PL_ERR_FORMAT);
    // 256 MiB of pixels is the limit, whatever the shape.
    EXPECT_EQ(imagetest::ErrorOf([&] { bmp.Create(8193, 8192, 32, false, false); }).code, PL_ERR_NO_MEMORY);
    // Sizes whose products overflow 32 bits must still be reported as out of memory.
    EXPECT_EQ(imagetest::ErrorOf([&] { bmp.Create(INT32_MAX, INT32_MAX, 32, false, false); }).code, PL_ERR_NO_MEMORY);
    EXPECT_EQ(imagetest::ErrorOf([&] { bmp.Create(1, INT32_MAX, 8, false, false); }).code, PL_ERR_NO_MEMORY);
    PLWinBmp win;
    // INT32_MAX pixels at 1 bit need 268,435,456 bytes per row, which is already 256 MiB, so two
    // rows exceed the limit.
    EXPECT_EQ(imagetest::ErrorOf([&] { win.Create(INT32_MAX, 2, 1, false, false); }).code, PL_ERR_NO_MEMORY);
}

TEST(Bitmap, CopyFromSameDepthKeepsEverything)
{
    PLAnyBmp source;
    // A null source and a stride of 0 mean there are no pixels to copy. The resolution is set to
    // 300 × 150.
    source.Create(4, 3, 8, false, true, nullptr, 0, PLPoint{300, 150});
    source.GetPalette()[7] = PLPixel32{1, 2, 3, 4};
    source.GetRows()[2][3] = 7;
    PLWinBmp copy;
    // Without a depth argument, CopyFrom keeps the 8-bit depth, the palette, the greyscale flag,
    // the resolution and the pixels, even across the two classes.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetBitsPerPixel(), 8);
    EXPECT_TRUE(copy.IsGreyscale());
    EXPECT_EQ(copy.GetResolution(), (PLPoint{300, 150}));
    EXPECT_EQ(copy.GetPalette()[7], (PLPixel32{1, 2, 3, 4}));
    EXPECT_EQ(copy.GetRows()[2][3], 7);
}

TEST(Bitmap, CopyFromConvertsDepths)
{
    PLAnyBmp grey;
    grey.Create(2, 1, 8, false, true);
    grey.GetPalette()[5] = PLPixel32{10, 20, 30, 40};
    grey.GetRows()[0][0] = 5;
    grey.GetRows()[0][1] = 200;

    PLAnyBmp deep;
    // Index 5 takes all four bytes of its palette entry, including alpha 40. Index 200 takes its
    // default grey entry.
    deep.CopyFrom(grey, 32);
    EXPECT_FALSE(deep.IsGreyscale());
    EXPECT_EQ(Pixel(deep, 0, 0), (PLPixel32{10, 20, 30, 40})); // all four bytes of the entry
    EXPECT_EQ(Pixel(deep, 1, 0), (PLPixel32{200, 200, 200, 255}));

    PLAnyBmp rgb;
    rgb.CopyFrom(grey, 24);
    // At 24 bits the alpha byte is dropped and bytes 10, 20, 30 fill the first three positions.
    EXPECT_EQ(rgb.GetRows()[0][0], 10);
    EXPECT_EQ(rgb.GetRows()[0][2], 30);

    PLAnyBmp back;
    back.CopyFrom(rgb, 32);
    // Widening 24 bits back to 32 gives alpha 255.
    EXPECT_EQ(Pixel(back, 0, 0), (PLPixel32{10, 20, 30, 255}));

    // 1 bit: light pixels set the bit, so black stays black with the default palette.
    PLAnyBmp mono;
    mono.CopyFrom(back, 1);
    // Pixel 0 (10, 20, 30) is dark, so bit 7 stays clear. Pixel 1 (200, 200, 200) is light, so bit
    // 6 is set, giving 0x40.
    EXPECT_EQ(mono.GetRows()[0][0], 0x40);
    PLAnyBmp fromMono;
    fromMono.CopyFrom(mono, 32);
    EXPECT_EQ(Pixel(fromMono, 0, 0), (PLPixel32{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(fromMono, 1, 0), (PLPixel32{255, 255, 255, 255}));
    PLAnyBmp indices;
    // Converting 1 bit to 8 bits gives the raw indices 0 and 1, not grey values.
    indices.CopyFrom(mono, 8);
    EXPECT_EQ(indices.GetRows()[0][0], 0);
    EXPECT_EQ(indices.GetRows()[0][1], 1);

    // Converting a 32-bit bitmap to 8 bits is refused.
    EXPECT_EQ(imagetest::ErrorOf([&] { indices.CopyFrom(back, 8); }).code, PL_ERR_FORMAT);
}

TEST(Bitmap, AlphaFlagSurvivesOnlyAtThirtyTwoBits)
{
    PLAnyBmp source;
    source.Create(1, 1, 32, true, false);
    PLAnyBmp target;
    // The alpha flag is dropped at 24 bits and kept at 32.
    target.CopyFrom(source, 24);
    EXPECT_FALSE(target.HasAlpha());
    PLAnyBmp again;
    again.CopyFrom(source, 32);
    EXPECT_TRUE(again.HasAlpha());
}

TEST(Bitmap, SetAlphaFromMaskStoresRawIndices)
{
    PLAnyBmp picture;
    picture.Create(2, 2, 32, false, false);
    SetPixel(picture, 1, 1, PLPixel32{1, 2, 3, 4});
    PLAnyBmp mask;
    mask.Create(2, 2, 8, false, false);
    mask.GetPalette()[9] = PLPixel32{255, 255, 255, 255};
    mask.GetRows()[1][1] = 9;
    mask.GetRows()[0][0] = 200;
    // The mask's index byte becomes the alpha directly. Index 9 gives alpha 9 even though palette
    // entry 9 is white, and index 200 gives 200.
    picture.SetAlphaFromMask(mask);
    EXPECT_TRUE(picture.HasAlpha());
    EXPECT_EQ(Pixel(picture, 1, 1), (PLPixel32{1, 2, 3, 9}));
    EXPECT_EQ(Pixel(picture, 0, 0).a, 200);

    PLAnyBmp small;
    small.Create(1, 2, 8, false, false);
    // A mask of a different width is refused, and so is the call made on the 8-bit mask itself.
    EXPECT_EQ(imagetest::ErrorOf([&] { picture.SetAlphaFromMask(small); }).code, PL_ERR_FORMAT);
    EXPECT_EQ(imagetest::ErrorOf([&] { mask.SetAlphaFromMask(mask); }).code, PL_ERR_FORMAT);
}

}
