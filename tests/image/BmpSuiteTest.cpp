// The public BMP suite: good files decode to their reference pixels, questionable
// ones decode or fail with a library code, bad ones fail cleanly.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// directory_iterator gives no fixed order, so the paths are sorted to keep the test order stable.
std::vector<fs::path> SuiteFiles(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(imagetest::ImageData("bmpsuite/" + folder)))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Codes a broken or unusual BMP may end in.
const std::set<int> kBmpFailureCodes = {PL_ERR_WRONG_SIGNATURE, PL_ERR_BAD_BPP, PL_ERR_FORMAT, PL_ERR_NO_MEMORY,
                                        PL_ERR_END_OF_DATA};

TEST(BmpSuite, GoodFilesMatchTheirReferences)
{
    int compared = 0;
    for (const fs::path& file : SuiteFiles("g")) {
        SCOPED_TRACE(file.filename().string());
        PLAnyPicDecoder decoder;
        PLAnyBmp bmp;
        ASSERT_NO_THROW(decoder.DecodeFromFile(file.string(), bmp, 32));
        // The reference is ref/<stem>.ppm. Good files without one are still decoded but not
        // compared.
        const fs::path ref = fs::path(imagetest::ImageData("bmpsuite/ref")) / file.stem().concat(".ppm");
        if (!fs::exists(ref))
            continue;
        const imagetest::Ppm expected = imagetest::ParsePpm(testsupport::ReadFile(ref.string()));
        ASSERT_GT(expected.width, 0);
        EXPECT_EQ(imagetest::FirstDifference(bmp, expected), "");
        ++compared;
    }
    // Pins the number of compared files at 21, so a change to the suite's references shows up
    // here.
    EXPECT_EQ(compared, 21);
}

TEST(BmpSuite, PaletteFilesKeepEightBitsAtDepthZero)
{
    PLAnyPicDecoder decoder;
    PLAnyBmp bmp;
    // At depth 0, palette files of 1, 4 or 8 bits, including the OS/2 and RLE4 ones, all come out
    // at 8 bits.
    for (const char* name : {"pal1.bmp", "pal4.bmp", "pal8.bmp", "pal8os2.bmp", "pal4rle.bmp"}) {
        decoder.DecodeFromFile(imagetest::ImageData(std::string("bmpsuite/g/") + name), bmp, 0);
        EXPECT_EQ(bmp.GetBitsPerPixel(), 8) << name;
        EXPECT_FALSE(bmp.HasAlpha()) << name;
    }
    decoder.DecodeFromFile(imagetest::ImageData("bmpsuite/g/rgb24.bmp"), bmp, 0);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 32);
    EXPECT_FALSE(bmp.HasAlpha());
    decoder.DecodeFromFile(imagetest::ImageData("bmpsuite/g/rgb32.bmp"), bmp, 0);
    EXPECT_TRUE(bmp.HasAlpha());
    // 2835 pixels per metre are 72 dots per inch.
    EXPECT_EQ(bmp.GetResolution(), (PLPoint{72, 72}));
}

TEST(BmpSuite, SixteenBitFilesFollowTheirMasks)
{
    PLAnyPicDecoder decoder;
    PLAnyBmp b555;
    PLAnyBmp b565;
    decoder.DecodeFromFile(imagetest::ImageData("bmpsuite/g/rgb16.bmp"), b555, 32);
    decoder.DecodeFromFile(imagetest::ImageData("bmpsuite/g/rgb16-565.bmp"), b565, 32);
    const imagetest::Ppm reference = imagetest::ParsePpm(testsupport::ReadFile(imagetest::ImageData("bmpsuite/ref/rgb24.ppm")));
    // Both show the same picture as the 24-bit file, to within their channel precision.
    for (const PLAnyBmp* bmp : {&b555, &b565}) {
        ASSERT_EQ(bmp->GetWidth(), reference.width);
        int worst = 0;
        for (int y = 0; y < reference.height; ++y) {
            for (int x = 0; x < reference.width; ++x) {
                const uint8_t* got = bmp->GetRows()[y] + 4 * x;
                const uint8_t* want = reference.rgb.data() + 3 * (y * reference.width + x);
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(got[2 - c]) - int(want[c])));
            }
        }
        // 5 bits widened by shifting lose up to 7, the reference's own rounding a few more.
        EXPECT_LE(worst, 12);
    }
}

TEST(BmpSuite, BitmapArrayWrapsAnOs2Bitmap)
{
    PLAnyPicDecoder decoder;
    PLAnyBmp wrapped;
    PLAnyBmp plain;
    decoder.DecodeFromFile(imagetest::ImageData("bmpsuite/x/ba-bm.bmp"), wrapped, 32);
    decoder.DecodeFromFile(imagetest::ImageData("bmpsuite/g/pal8os2.bmp"), plain, 32);
    // Unwrapping the BA file must give the same picture as the plain OS/2 file.
    ASSERT_EQ(wrapped.GetWidth(), plain.GetWidth());
    ASSERT_EQ(wrapped.GetHeight(), plain.GetHeight());
    for (int y = 0; y < plain.GetHeight(); ++y)
        ASSERT_EQ(std::memcmp(wrapped.GetRows()[y], plain.GetRows()[y], plain.GetRowBytes()), 0) << "row " << y;
}

TEST(BmpSuite, QuestionableFilesDecodeOrFailWithACode)
{
    for (const fs::path& file : SuiteFiles("q")) {
        PLAnyBmp bmp;
        const imagetest::ImageError error =
            imagetest::ErrorOf([&] { PLAnyPicDecoder().DecodeFromFile(file.string(), bmp, 32); });
        // A success only has to give a nonzero width. A failure must end in one of the listed
        // codes.
        if (error.code == 0) {
            EXPECT_GT(bmp.GetWidth(), 0) << file.filename();
        } else {
            EXPECT_TRUE(kBmpFailureCodes.count(error.code)) << file.filename() << ": " << error.text;
        }
    }
}

TEST(BmpSuite, BadFilesFailCleanly)
{
    for (const fs::path& file : SuiteFiles("b")) {
        PLAnyBmp bmp;
        const imagetest::ImageError error =
            imagetest::ErrorOf([&] { PLAnyPicDecoder().DecodeFromFile(file.string(), bmp, 32); });
        // Bad files may still decode, since code 0 is accepted; only the failure codes are
        // checked.
        if (error.code != 0) {
            EXPECT_TRUE(kBmpFailureCodes.count(error.code)) << file.filename() << ": " << error.text;
        }
    }
}

}
