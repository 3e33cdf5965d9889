// The saver's embedded pictures as the image library reads them: sizes, depths,
// and a mask that is 255 exactly inside the inner picture box.
#include <span>

#include <QImage>

#include <gtest/gtest.h>

#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "util/ResourceTable.h"

namespace {

// A resource id together with the width and height its decoded bitmap must have.
struct Picture {
    int id;
    int width;
    int height;
};

TEST(SaverResources, PicturesDecodeAtTheirDesignSizes)
{
    const Picture pictures[] = {
        {110, 1600, 1200}, // background artwork
        {112, 1600, 1200}, // its mask
        {116, 1600, 258},  // strip under the panels
        {359, 410, 101},   // lit ticker box
    };
    PLAnyPicDecoder decoder;
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.id);
        PLAnyBmp bmp;
        // Every resource is decoded to 32 bits per pixel, so only its dimensions are compared
        // here, not the depth it is stored in.
        decoder.DecodeFromResource(picture.id, bmp, 32);
        EXPECT_EQ(bmp.GetWidth(), picture.width);
        EXPECT_EQ(bmp.GetHeight(), picture.height);
    }
}

TEST(SaverResources, MaskIs255InsideThePictureBoxAndZeroElsewhere)
{
    PLAnyPicDecoder decoder;
    PLAnyBmp mask;
    // No depth is requested here, unlike above; the test requires the mask to come back as 8 bits
    // per pixel with a palette.
    decoder.DecodeFromResource(112, mask);
    ASSERT_EQ(mask.GetBitsPerPixel(), 8);
    ASSERT_EQ(mask.GetWidth(), 1600);
    ASSERT_EQ(mask.GetHeight(), 1200);
    const PLPixel32* palette = mask.GetPalette();
    ASSERT_NE(palette, nullptr);
    // A grey ramp palette makes each row byte equal to the mask value, so the loop below can
    // compare raw bytes with 255 and 0.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette[i].r, i);
        EXPECT_EQ(palette[i].g, i);
        EXPECT_EQ(palette[i].b, i);
    }
    // PictureInnerRect (57,51)-(1143,799), right and bottom exclusive.
    int wrong = 0;
    for (int y = 0; y < 1200; ++y) {
        const uint8_t* row = mask.GetRows()[y];
        for (int x = 0; x < 1600; ++x) {
            const bool inside = x >= 57 && x < 1143 && y >= 51 && y < 799;
            // Counting mismatches gives one failure for a wrong mask instead of up to 1,920,000
            // (1600 x 1200).
            wrong += row[x] != (inside ? 255 : 0);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SaverResources, IconAndSoundArePresent)
{
    const std::span<const unsigned char> icon = util::FindResource(128);
    QImage image;
    // Loading fails unless the bytes decode as PNG.
    ASSERT_TRUE(image.loadFromData(icon.data(), static_cast<int>(icon.size()), "PNG"));
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_TRUE(image.hasAlphaChannel());
    // This resource is only required to exist; its contents are not decoded.
    EXPECT_FALSE(util::FindResource(358).empty());
}

}
