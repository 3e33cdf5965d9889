// Every file of the fuzzing seed corpus, the test data and the BMP suite goes
// through the decoder at both depths: it decodes or fails with a library error.
// Most useful in the sanitizer build, where any overrun stops the test.
#include <filesystem>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"
#include "image/PLWinBmp.h"

namespace {

namespace fs = std::filesystem;

TEST(Corpus, EveryFileDecodesOrFailsCleanly)
{
    int files = 0;
    for (const char* folder : {"corpus", "data", "bmpsuite"}) {
        for (const auto& entry : fs::recursive_directory_iterator(imagetest::ImageData(folder))) {
            if (!entry.is_regular_file())
                continue;
            ++files;
            for (int depth : {0, 32}) {
                PLWinBmp bmp;
                const imagetest::ImageError error =
                    imagetest::ErrorOf([&] { PLAnyPicDecoder().DecodeFromFile(entry.path().string(), bmp, depth); });
                if (error.code == 0) {
                    EXPECT_GT(bmp.GetWidth(), 0) << entry.path();
                }
            }
        }
    }
    EXPECT_GT(files, 100);
}

}
