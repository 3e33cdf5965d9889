/*
 * Tests the separable resampler and two related operations. C2PassScale::BuildContributions turns
 * a kernel and a pair of sizes into a first source index, a count and fixed-point weights summing
 * to 256 for each output pixel. The resize filters apply those weights across and then down. The
 * cases check identity at equal size, constant pictures, a hand evaluation of both passes and
 * refused inputs, then crop bounds and composition through the background's alpha.
 */
#include <cstring>
#include <numeric>

#include <gtest/gtest.h>

#include "image/C2PassScale.h"
#include "image/PLAnyBmp.h"
#include "image/PLBilinearContribDef.h"
#include "image/PLCompose.h"
#include "image/PLFilterCrop.h"
#include "image/PLFilterResizeBilinear.h"
#include "image/PLFilterResizeGaussian.h"
#include "image/PLGaussianContribDef.h"
#include "image/PLTextException.h"
#include "image/PLWinBmp.h"

namespace {

// Weights sit in one flat array with a stride of `window` per output pixel, and only the first
// count[u] of a slot belong to u, so the vector holds exactly those.
std::vector<int32_t> WeightsAt(const C2PassScale::Contributions& c, int u)
{
    const int32_t* w = c.weights.data() + static_cast<std::size_t>(u) * static_cast<std::size_t>(c.window);
    return {w, w + c.count[static_cast<std::size_t>(u)]};
}

// A picture with detail in every byte, alpha included.
void FillPattern(PLBmp& bmp, int width, int height)
{
    // 32 bits with alpha; the formula mixes x, y and x*y, so neighbouring bytes differ in every
    // channel, alpha included.
    bmp.Create(width, height, 32, true, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            bmp.GetRows()[y][x] = static_cast<uint8_t>((x * 37 + y * 91 + (x * y) % 13) & 0xFF);
}

TEST(Contributions, BilinearAtTheSameSizeIsTheIdentity)
{
    const PLBilinearContribDef kernel;
    const C2PassScale::Contributions c = C2PassScale::BuildContributions(kernel, 9, 9);
    for (int u = 0; u < 9; ++u) {
        const std::vector<int32_t> w = WeightsAt(c, u);
        // Position of source pixel u inside its own window, which starts at left[u].
        const auto self = static_cast<std::size_t>(u - c.left[static_cast<std::size_t>(u)]);
        for (std::size_t k = 0; k < w.size(); ++k)
            EXPECT_EQ(w[k], k == self ? 256 : 0) << u << "/" << k;
    }
}

TEST(Contributions, GaussianRadiusOneWeights)
{
    const PLGaussianContribDef kernel(1.0);
    const C2PassScale::Contributions c = C2PassScale::BuildContributions(kernel, 10, 10);
    EXPECT_EQ(c.left[0], 0);
    // At output 0 the window is clipped at the left edge, leaving two weights that still sum to
    // 256: 189 + 67.
    EXPECT_EQ(WeightsAt(c, 0), (std::vector<int32_t>{189, 67}));
    EXPECT_EQ(c.left[5], 4);
    // Inside the picture the window of output 5 starts at source 4 and holds 52 + 150 + 54 = 256,
    // with 150 on source 5 itself.
    EXPECT_EQ(WeightsAt(c, 5), (std::vector<int32_t>{52, 150, 54}));
}

TEST(Contributions, HalvingFourPixels)
{
    const PLBilinearContribDef kernel;
    const C2PassScale::Contributions c = C2PassScale::BuildContributions(kernel, 4, 2);
    // Halving widens the bilinear support, giving a stride of 5: output 0 uses sources 0 to 2, and
    // output 1 ends at source 3, the last one.
    EXPECT_EQ(c.window, 5);
    EXPECT_EQ(c.left[0], 0);
    EXPECT_EQ(c.count[0], 3);
    EXPECT_EQ(c.left[1] + c.count[1] - 1, 3);
}

TEST(Contributions, WeightsAlwaysAddUpTo256)
{
    const PLBilinearContribDef bilinear;
    const PLGaussianContribDef gaussian(1.0);
    const PLContribDef* kernels[] = {&bilinear, &gaussian};
    for (const PLContribDef* kernel : kernels)
        for (const auto& [from, to] : {std::pair{1600, 997}, {1200, 748}, {2000, 1024}, {3, 1000}, {1000, 3}, {7, 1}, {1, 5}}) {
            const C2PassScale::Contributions c = C2PassScale::BuildContributions(*kernel, from, to);
            for (int u = 0; u < to; ++u) {
                const std::vector<int32_t> w = WeightsAt(c, u);
                ASSERT_LE(static_cast<int>(w.size()), c.window);
                ASSERT_GE(c.left[static_cast<std::size_t>(u)], 0);
                // The last index of every window stays inside the source, so neither end is read
                // past.
                ASSERT_LT(c.left[static_cast<std::size_t>(u)] + c.count[static_cast<std::size_t>(u)] - 1, from);
                // Weights summing to 256 are what keep a constant picture constant after rounding
                // with +128 and /256.
                EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), 256) << from << "->" << to << " at " << u;
            }
        }
}

TEST(ResizeFilter, BilinearSameSizeLeavesEveryPixel)
{
    PLAnyBmp source;
    FillPattern(source, 13, 7);
    PLAnyBmp result;
    PLFilterResizeBilinear(13, 7).Apply(source, result);
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(std::memcmp(result.GetRows()[y], source.GetRows()[y], 13 * 4), 0) << y;
    EXPECT_TRUE(result.HasAlpha());
}

TEST(ResizeFilter, ConstantPictureStaysConstant)
{
    PLAnyBmp source;
    source.Create(50, 40, 32, false, false);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            std::memcpy(source.GetRows()[y] + 4 * x, "\x12\x34\x56\x78", 4);
    PLAnyBmp result;
    for (const auto& [w, h] : {std::pair{17, 9}, {50, 40}, {101, 77}}) {
        PLFilterResizeGaussian(w, h, 1.0).Apply(source, result);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(std::memcmp(result.GetRows()[y] + 4 * x, "\x12\x34\x56\x78", 4), 0) << w << " " << x << "," << y;
        PLFilterResizeBilinear(w, h).Apply(source, result);
        // For bilinear only the bottom-right pixel is checked, where the last windows of both
        // passes are clipped.
        ASSERT_EQ(std::memcmp(result.GetRows()[h - 1] + 4 * (w - 1), "\x12\x34\x56\x78", 4), 0);
    }
}

TEST(ResizeFilter, GaussianSameSizeBlurs)
{
    // One bright pixel in a dark line: the Gaussian spreads it 52/150/54.
    PLAnyBmp source;
    source.Create(5, 1, 32, false, false);
    source.GetRows()[0][2 * 4] = 255;
    PLAnyBmp result;
    PLFilterResizeGaussian(5, 1, 1.0).Apply(source, result);
    const uint8_t* row = result.GetRows()[0];
    // Neighbours weigh the bright pixel with 54 (left of it) and 52 (right of it).
    EXPECT_EQ(row[1 * 4], (54 * 255 + 128) / 256);
    EXPECT_EQ(row[2 * 4], (150 * 255 + 128) / 256);
    EXPECT_EQ(row[3 * 4], (52 * 255 + 128) / 256);
}

TEST(ResizeFilter, MatchesTheSeparableArithmetic)
{
    // The scaler against a plain, pixel-by-pixel evaluation of the two passes.
    PLAnyBmp source;
    FillPattern(source, 31, 23);
    const PLBilinearContribDef kernel;
    // The first pass narrows 31 columns to 12 for each of the 23 source rows; the second reduces
    // the 23 rows to 17.
    const auto across = C2PassScale::BuildContributions(kernel, 31, 12);
    const auto down = C2PassScale::BuildContributions(kernel, 23, 17);
    // The intermediate picture is rounded to bytes after the first pass, so an exact match needs
    // the scaler to round between its passes as well.
    std::vector<uint8_t> temp(23 * 12 * 4);
    for (int y = 0; y < 23; ++y)
        for (int u = 0; u < 12; ++u)
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0;
                const std::vector<int32_t> w = WeightsAt(across, u);
                for (std::size_t k = 0; k < w.size(); ++k)
                    sum += w[k] * source.GetRows()[y][4 * (across.left[u] + static_cast<int>(k)) + ch];
                temp[static_cast<std::size_t>((y * 12 + u) * 4 + ch)] = static_cast<uint8_t>((sum + 128) / 256);
            }
    PLAnyBmp result;
    PLFilterResizeBilinear(12, 17).Apply(source, result);
    for (int v = 0; v < 17; ++v)
        for (int u = 0; u < 12; ++u)
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0;
                const std::vector<int32_t> w = WeightsAt(down, v);
                for (std::size_t k = 0; k < w.size(); ++k)
                    sum += w[k] * temp[static_cast<std::size_t>(((down.left[v] + static_cast<int>(k)) * 12 + u) * 4 + ch)];
                // The first mismatch stops the test, naming column, row and channel.
                ASSERT_EQ(result.GetRows()[v][4 * u + ch], (sum + 128) / 256) << u << "," << v << "/" << ch;
            }
}

TEST(ResizeFilter, RefusesWhatItCannotScale)
{
    PLAnyBmp grey;
    // Refused: an 8-bit source, a target width of 0 and a Gaussian radius of 0.0.
    grey.Create(4, 4, 8, false, true);
    PLAnyBmp result;
    EXPECT_THROW(PLFilterResizeBilinear(2, 2).Apply(grey, result), PLTextException);
    PLAnyBmp deep;
    deep.Create(4, 4, 32, false, false);
    EXPECT_THROW(PLFilterResizeBilinear(0, 2).Apply(deep, result), PLTextException);
    EXPECT_THROW(PLFilterResizeGaussian(2, 2, 0.0).Apply(deep, result), PLTextException);
}

TEST(ResizeFilter, ApplyInPlaceKeepsTheBitmapsClass)
{
    PLWinBmp bmp;
    FillPattern(bmp, 20, 10);
    // Through a PLWinBmp, the check also reaches the header, which must follow the new size.
    PLFilterResizeBilinear(10, 5).ApplyInPlace(bmp);
    EXPECT_EQ(bmp.GetWidth(), 10);
    EXPECT_EQ(bmp.GetHeader()->width, 10);
    EXPECT_EQ(bmp.GetHeader()->height, 5);
}

TEST(CropFilter, CutsTheRectangle)
{
    PLAnyBmp source;
    FillPattern(source, 200, 100);
    source.SetResolution(PLPoint{72, 72});
    PLAnyBmp result;
    // Crop takes left, top, right and bottom, with right and bottom exclusive: (10, 20, 110, 70)
    // gives 100 × 50.
    PLFilterCrop(10, 20, 110, 70).Apply(source, result);
    EXPECT_EQ(result.GetWidth(), 100);
    EXPECT_EQ(result.GetHeight(), 50);
    EXPECT_EQ(result.GetResolution(), (PLPoint{72, 72}));
    EXPECT_TRUE(result.HasAlpha());
    // The result's first pixel is source pixel (10, 20), at byte 10 × 4 = 40 of row 20.
    EXPECT_EQ(std::memcmp(result.GetRows()[0], source.GetRows()[20] + 40, 4), 0);
    EXPECT_EQ(std::memcmp(result.GetRows()[49] + 99 * 4, source.GetRows()[69] + 109 * 4, 4), 0);

    PLAnyBmp pal;
    pal.Create(4, 4, 8, false, false);
    pal.GetPalette()[3] = PLPixel32{1, 2, 3, 4};
    pal.GetRows()[1][2] = 3;
    // Cropping an 8-bit picture keeps its palette; source pixel (2, 1) becomes result pixel (0,
    // 0).
    PLFilterCrop(2, 1, 4, 3).Apply(pal, result);
    EXPECT_EQ(result.GetRows()[0][0], 3);
    EXPECT_EQ(result.GetPalette()[3], (PLPixel32{1, 2, 3, 4}));
}

TEST(CropFilter, RectangleOutsideTheSourceIsRefused)
{
    PLAnyBmp source;
    source.Create(10, 10, 32, false, false);
    PLAnyBmp result;
    // Refused are a negative left, a right past width 10, a bottom past height 10, a zero width (5
    // to 5) and a left beyond the right.
    for (const PLFilterCrop& crop : {PLFilterCrop(-1, 0, 5, 5), PLFilterCrop(0, 0, 11, 5), PLFilterCrop(0, 0, 5, 11),
                                     PLFilterCrop(5, 5, 5, 6), PLFilterCrop(6, 5, 5, 6)})
        EXPECT_THROW(crop.Apply(source, result), PLTextException);
}

TEST(Compose, MixesThroughTheBackgroundsAlpha)
{
    PLAnyBmp background;
    background.Create(4, 3, 32, true, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(background.GetRows()[y] + 4 * x, "\x64\x64\x64", 3);
    // Only (1, 1) and (2, 1) get alpha here; the checks below expect alpha 0 for the other pixels.
    background.GetRows()[1][4 * 1 + 3] = 255;
    background.GetRows()[1][4 * 2 + 3] = 128;
    PLAnyBmp picture;
    picture.Create(2, 2, 32, false, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            std::memcpy(picture.GetRows()[y] + 4 * x, "\xC8\xC8\xC8\x00", 4);
    PLComposeThroughAlpha(background, picture, 1, 1);
    // Full alpha gives (200·255 + 0)/256 = 199, one below the picture's value because the sum is
    // divided by 256.
    EXPECT_EQ(background.GetRows()[1][4 * 1], (200 * 255 + 100 * 0) / 256);
    // (25600 + 12700)/256 = 38300/256 truncates to 149.
    EXPECT_EQ(background.GetRows()[1][4 * 2], (200 * 128 + 100 * 127) / 256);
    // (0 + 100·255)/256 = 25500/256 truncates to 99.
    EXPECT_EQ(background.GetRows()[2][4 * 1], (100 * 255) / 256); // alpha 0: the background stays (nearly)
    EXPECT_EQ(background.GetRows()[1][4 * 1 + 3], 255);          // alpha kept
    EXPECT_EQ(background.GetRows()[0][4 * 1], 100);              // outside the picture: untouched

    // Every pixel of a wider picture (the vectorised part of a row and its rest)
    // follows the formula.
    PLAnyBmp wide;
    FillPattern(wide, 23, 4);
    PLAnyBmp back2;
    FillPattern(back2, 30, 7);
    PLAnyBmp before;
    before.CopyFrom(back2);
    PLComposeThroughAlpha(back2, wide, 2, 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint8_t* was = before.GetRows()[y] + 4 * x;
            const uint8_t* now = back2.GetRows()[y] + 4 * x;
            // The 23 × 4 picture placed at (2, 1) covers columns 2 to 24 and rows 1 to 4.
            const bool inside = x >= 2 && x < 25 && y >= 1 && y < 5;
            for (int c = 0; c < 4; ++c) {
                int expected = was[c];
                // The alpha byte (c == 3) never changes, and neither does any pixel outside the
                // picture.
                if (inside && c < 3)
                    expected = (wide.GetRows()[y - 1][4 * (x - 2) + c] * was[3] + was[c] * (255 - was[3])) / 256;
                ASSERT_EQ(now[c], expected) << x << "," << y << "/" << c;
            }
        }

    // Partly outside the background: clipped.
    PLComposeThroughAlpha(background, picture, 3, 2);
    PLComposeThroughAlpha(background, picture, -5, -5);
}

}
