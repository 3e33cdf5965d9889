/*
 * Tests PLAnyPicDecoder on JPEG and other inputs. Decoded pixels must equal djpeg's float output,
 * and reduced decoding must pick libjpeg's scale. Decoding fused with a bilinear resize must match
 * decode-then-resize row by row, reporting final rows through a callback. Other cases check error
 * codes for corrupt, huge, truncated, unrecognised and non-regular inputs, EXIF orientation on
 * cut-short blocks, and resources. Byte-edited copies of colour.jpg drive most edge cases; several
 * tests need djpeg or cjpeg on the path.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLBmpEncoder.h"
#include "image/PLExif.h"
#include "image/PLFileSource.h"
#include "image/PLFilterResizeBilinear.h"
#include "image/PLTextException.h"
#include "image/PLWinBmp.h"
#include "support/TempDir.h"

namespace {

std::string Data(const char* name)
{
    return testsupport::ReadFile(imagetest::ImageData(std::string("data/") + name));
}

using imagetest::DecodeBytes;
using imagetest::ErrorOf;

TEST(JpegDecoder, PixelsEqualDjpegFloatWithoutSmoothing)
{
    for (const char* name : {"colour.jpg", "grey.jpg", "progressive.jpg", "restart444.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = imagetest::ImageData(std::string("data/") + name);
        const imagetest::Ppm reference = imagetest::DjpegReference(path);
        // An empty reference means djpeg could not run, so the test fails with this hint instead
        // of comparing against nothing.
        ASSERT_GT(reference.width, 0) << "djpeg (libjpeg-turbo-progs) is needed";
        PLWinBmp bmp;
        PLAnyPicDecoder().DecodeFromFile(path, bmp, 32);
        EXPECT_EQ(bmp.GetBitsPerPixel(), 32);
        EXPECT_FALSE(bmp.HasAlpha());
        EXPECT_FALSE(bmp.IsGreyscale());
        EXPECT_EQ(imagetest::FirstDifference(bmp, reference), "");
    }
}

TEST(JpegDecoder, ReducedDecodingIsLibjpegsScaledDecoding)
{
    // 97 x 61 pictures: the smallest reduction that still covers the minimum.
    struct Case {
        int32_t minWidth, minHeight;
        const char* scale;
        int32_t width, height;
    };
    // Each case gives the requested minimum, the djpeg scale expected and the size it yields. For
    // 13 × 9, a scale of 1/8 gives 13 × 8, which is too short, so 1/4 is chosen, giving ceil(97/4)
    // × ceil(61/4) = 25 × 16. No scale reaches 200 × 200, so that case stays at full size.
    const Case cases[] = {
        {10, 7, "1/8", 13, 8},
        {20, 10, "1/4", 25, 16},
        {13, 9, "1/4", 25, 16},
        {40, 30, "1/2", 49, 31},
        {60, 40, "1/1", 97, 61},
        {200, 200, "1/1", 97, 61},
    };
    for (const char* name : {"colour.jpg", "grey.jpg", "progressive.jpg"}) {
        const std::string path = imagetest::ImageData(std::string("data/") + name);
        PLAnyPicDecoder decoder;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.scale);
            const imagetest::Ppm reference = imagetest::DjpegReference(path, c.scale);
            ASSERT_GT(reference.width, 0) << "djpeg (libjpeg-turbo-progs) is needed";
            PLWinBmp bmp;
            decoder.DecodeFromFileReduced(path, bmp, c.minWidth, c.minHeight);
            EXPECT_EQ(bmp.GetWidth(), c.width);
            EXPECT_EQ(bmp.GetHeight(), c.height);
            EXPECT_EQ(imagetest::FirstDifference(bmp, reference), "");
        }
        // The reduction holds for that call only.
        PLWinBmp full;
        decoder.DecodeFromFile(path, full, 32);
        // The same decoder object then decodes at full width, 97, again.
        EXPECT_EQ(full.GetWidth(), 97);
    }
}

TEST(DecodeResized, EqualsDecodingThenResizing)
{
    for (const char* name : {"data/colour.jpg", "data/grey.jpg", "data/progressive.jpg", "data/restart444.jpg",
                             "bmpsuite/g/pal8.bmp", "bmpsuite/g/rgb24.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = imagetest::ImageData(name);
        PLAnyPicDecoder decoder;
        PLAnyBmp whole;
        decoder.DecodeFromFile(path, whole, 32);
        // The target sizes are smaller, unchanged, larger, and a very narrow 7 × 77.
        for (const auto& [w, h] : {std::pair{40, 23}, {whole.GetWidth(), whole.GetHeight()}, {150, 100}, {7, 77}}) {
            PLAnyBmp expected;
            PLFilterResizeBilinear(w, h).Apply(whole, expected);
            PLWinBmp fused;
            // The callback receives the picture's full size and returns the size wanted; its
            // checks confirm that it is given the whole picture's size.
            decoder.DecodeFromFileResized(path, fused, [&](int32_t width, int32_t height) {
                EXPECT_EQ(width, whole.GetWidth());
                EXPECT_EQ(height, whole.GetHeight());
                return PLPoint{w, h};
            });
            ASSERT_EQ(fused.GetWidth(), w);
            ASSERT_EQ(fused.GetHeight(), h);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(std::memcmp(fused.GetRows()[y], expected.GetRows()[y], 4 * static_cast<std::size_t>(w)), 0)
                    << w << "x" << h << " row " << y;
        }
    }
}

TEST(DecodeResized, FailuresAreTheDecodersErrors)
{
    PLAnyPicDecoder decoder;
    PLAnyBmp bmp;
    auto keep = [](int32_t w, int32_t h) { return PLPoint{w, h}; };
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("text.jpg"), "plain text");
    // A text file is reported as an unknown type despite its .jpg name, so the type is taken from
    // the content.
    EXPECT_EQ(ErrorOf([&] { decoder.DecodeFromFileResized(dir.file("text.jpg"), bmp, keep); }).code, PL_ERR_UNKNOWN_FILE_TYPE);
    // A truncated picture decodes, as with DecodeFromFile.
    const std::string bytes = Data("colour.jpg");
    testsupport::WriteFile(dir.file("cut.jpg"), bytes.substr(0, bytes.size() / 2));
    decoder.DecodeFromFileResized(dir.file("cut.jpg"), bmp, [](int32_t, int32_t) { return PLPoint{20, 10}; });
    EXPECT_EQ(bmp.GetWidth(), 20);
    // A huge header is refused before any work, as with DecodeFromFile.
    std::string huge = bytes;
    // After the SOF0 marker, bytes 5–6 hold the height and 7–8 the width, big-endian; a high byte
    // of 0xEA makes each side at least 0xEA00 = 59904.
    const std::size_t sof = huge.find("\xFF\xC0");
    huge[sof + 5] = static_cast<char>(0xEA);
    huge[sof + 7] = static_cast<char>(0xEA);
    testsupport::WriteFile(dir.file("huge.jpg"), huge);
    EXPECT_EQ(ErrorOf([&] { decoder.DecodeFromFileResized(dir.file("huge.jpg"), bmp, [](int32_t, int32_t) { return PLPoint{20, 10}; }); }).code, PL_ERR_NO_MEMORY);
}

// A detailed colour picture of width × height written by cjpeg into `dir`: tall
// enough that its rows pass through the decoder's worker in many bands.
std::string MakeJpeg(const testsupport::TempDir& dir, int width, int height)
{
    // A P6 header, then three bytes per pixel from x and y formulas, so the picture has detail
    // throughout its height.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ppm += static_cast<char>((x * 7 + y) & 255);
            ppm += static_cast<char>((x * y) >> 4 & 255);
            ppm += static_cast<char>((x ^ y) * 3 & 255);
        }
    const std::string source = dir.file("tall.ppm");
    const std::string target = dir.file("tall.jpg");
    testsupport::WriteFile(source, ppm);
    const std::string command = "cjpeg -quality 90 -outfile '" + target + "' '" + source + "'";
    // An empty path tells the caller that cjpeg failed or is missing.
    return std::system(command.c_str()) == 0 ? target : std::string();
}

// Every output row is reported once, top first, and only when it is final: the
// rows handed to the callback already hold the pixels of a decode followed by the
// resize, also at the picture's own size, where nothing is scaled.
TEST(DecodeResized, ReportsEachRowOnceWhenItIsFinal)
{
    testsupport::TempDir dir;
    const std::string tall = MakeJpeg(dir, 300, 1000);
    ASSERT_FALSE(tall.empty()) << "cjpeg (libjpeg-turbo-progs) is needed";
    for (const std::string& path : {tall, imagetest::ImageData("data/grey.jpg"), imagetest::ImageData("bmpsuite/g/rgb24.bmp")}) {
        PLAnyPicDecoder decoder;
        PLAnyBmp whole;
        decoder.DecodeFromFile(path, whole, 32);
        for (const auto& [w, h] : {std::pair{197, 431}, {whole.GetWidth(), whole.GetHeight()}, {whole.GetWidth(), 3}}) {
            SCOPED_TRACE(path + " to " + std::to_string(w) + "x" + std::to_string(h));
            PLAnyBmp expected;
            PLFilterResizeBilinear(w, h).Apply(whole, expected);
            PLAnyBmp fused;
            // `next` is the row the next report must start at; `wrongRows` counts gaps, overlaps,
            // empty reports and rows that differ from the expected ones.
            int32_t next = 0;
            int32_t wrongRows = 0;
            decoder.DecodeFromFileResized(
                path, fused, [&](int32_t, int32_t) { return PLPoint{w, h}; },
                [&](int32_t first, int32_t count) {
                    if (first != next || count <= 0)
                        ++wrongRows;
                    // `y < h` keeps the comparison inside the picture if a report runs past its
                    // last row.
                    for (int32_t y = first; y < first + count && y < h; ++y)
                        if (std::memcmp(fused.GetRows()[y], expected.GetRows()[y], 4 * static_cast<std::size_t>(w)) != 0)
                            ++wrongRows;
                    next = first + count;
                });
            // The reports together covered every row from 0 to h − 1.
            EXPECT_EQ(next, h);
            EXPECT_EQ(wrongRows, 0);
        }
    }
}

// A BMP picture can be wider than the row pipeline's bands; it is fitted on the
// calling thread with the same pixels, and the pipeline never grows with it.
TEST(DecodeResized, RowsWiderThanAPipelineBandAreFittedAllTheSame)
{
    testsupport::TempDir dir;
    PLAnyBmp wide;
    // 70000 pixels at 4 bytes make a single row 280000 bytes long.
    wide.Create(70000, 3, 32, false, false);
    for (int32_t y = 0; y < wide.GetHeight(); ++y)
        for (int32_t x = 0; x < wide.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                wide.GetRows()[y][4 * x + c] = static_cast<uint8_t>(x * (c + 1) + y * 40);
    const std::string path = dir.file("wide.bmp");
    // The expected pixels come from decoding this file, not from `wide`, so the comparison does
    // not depend on how the encoder stores them.
    PLBmpEncoder().EncodeToFile(path, wide);

    PLAnyPicDecoder decoder;
    PLAnyBmp whole;
    decoder.DecodeFromFile(path, whole, 32);
    PLAnyBmp expected;
    PLFilterResizeBilinear(700, 2).Apply(whole, expected);
    PLAnyBmp fused;
    decoder.DecodeFromFileResized(path, fused, [](int32_t, int32_t) { return PLPoint{700, 2}; });
    ASSERT_EQ(fused.GetWidth(), 700);
    ASSERT_EQ(fused.GetHeight(), 2);
    for (int32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(fused.GetRows()[y], expected.GetRows()[y], 4 * 700), 0) << "row " << y;
}

// Whichever side fails, the call ends in the failure's exception, the decoder's
// worker joined, and the decoder works again afterwards.
TEST(DecodeResized, FailureWhileRowsAreInFlightEndsTheCall)
{
    testsupport::TempDir dir;
    const std::string tall = MakeJpeg(dir, 300, 1000);
    ASSERT_FALSE(tall.empty()) << "cjpeg (libjpeg-turbo-progs) is needed";
    const auto fit = [](int32_t, int32_t) { return PLPoint{150, 500}; };
    PLAnyPicDecoder decoder;
    PLAnyBmp bmp;

    // The caller's rows callback fails halfway down.
    EXPECT_THROW(decoder.DecodeFromFileResized(tall, bmp, fit,
                                               [](int32_t first, int32_t) {
                                                   if (first > 200)
                                                       throw std::runtime_error("stop");
                                               }),
                 std::runtime_error);

    // libjpeg fails after the rows: a second start of scan inside a single-scan
    // picture, found where the data of the first one ends early.
    std::string bytes = testsupport::ReadFile(tall);
    const std::size_t sos = bytes.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // The SOS segment's big-endian length plus 2 for the marker itself spans the whole scan
    // header.
    const std::size_t header = 2 + (static_cast<uint8_t>(bytes[sos + 2]) << 8 | static_cast<uint8_t>(bytes[sos + 3]));
    // The point halfway through the scan's data, after its header.
    std::size_t middle = sos + header + (bytes.size() - sos - header) / 2;
    // Moved forward past any 0xFF, so the insertion never separates a 0xFF from the byte that
    // follows it.
    while (bytes[middle - 1] == '\xFF')
        ++middle;
    // A copy of the scan header placed there makes libjpeg meet a second start of scan inside the
    // data.
    bytes.insert(middle, bytes.substr(sos, header));
    testsupport::WriteFile(dir.file("twice.jpg"), bytes);
    int32_t rows = 0;
    EXPECT_EQ(ErrorOf([&] { decoder.DecodeFromFileResized(dir.file("twice.jpg"), bmp, fit, [&](int32_t, int32_t count) { rows += count; }); }).code, PL_ERR_FORMAT);
    // Rows were reported before libjpeg failed, so the failure came while rows were being handed
    // over.
    EXPECT_GT(rows, 0);

    // After both failures the same decoder completes a normal call.
    decoder.DecodeFromFileResized(tall, bmp, fit);
    EXPECT_EQ(bmp.GetHeight(), 500);
}

TEST(JpegDecoder, GreyscaleGoesThroughTheGreyRamp)
{
    const std::string bytes = Data("grey.jpg");
    PLAnyBmp grey;
    ASSERT_EQ(DecodeBytes(bytes, grey, 0).code, 0);
    EXPECT_EQ(grey.GetBitsPerPixel(), 8);
    EXPECT_TRUE(grey.IsGreyscale());
    // At 8 bits a grey JPEG gets a grey ramp palette: entry 77 is 77, 77, 77, opaque.
    EXPECT_EQ(grey.GetPalette()[77], (PLPixel32{77, 77, 77, 255}));

    PLAnyBmp deep;
    ASSERT_EQ(DecodeBytes(bytes, deep, 32).code, 0);
    EXPECT_FALSE(deep.IsGreyscale());
    for (int y = 0; y < deep.GetHeight(); ++y)
        for (int x = 0; x < deep.GetWidth(); ++x) {
            const uint8_t v = grey.GetRows()[y][x];
            const uint8_t* p = deep.GetRows()[y] + 4 * x;
            // Each 32-bit pixel repeats the 8-bit grey value in three channels, with alpha 255.
            ASSERT_TRUE(p[0] == v && p[1] == v && p[2] == v && p[3] == 255) << x << "," << y;
        }
}

TEST(JpegDecoder, JfifDensityGivesTheResolution)
{
    struct Case {
        uint8_t unit;
        uint16_t x, y;
        PLPoint expected;
    };
    const Case cases[] = {
        {1, 1, 1, {0, 0}},       // 1 × 1: not stated
        {1, 300, 1, {0, 0}},     // either density 1
        {1, 72, 96, {72, 96}},   // dots per inch
        {2, 28, 28, {71, 71}},   // dots per centimetre × 2.54, truncated
        {0, 2, 3, {2, 3}},       // aspect ratio only: taken as it stands
    };
    const std::string original = Data("colour.jpg");
    // The JFIF identifier sits at bytes 6–10 and its version at 11–12, so byte 13 is the density
    // unit and 14–17 are the two densities.
    ASSERT_EQ(original.substr(6, 5), std::string("JFIF\0", 5));
    for (const Case& c : cases) {
        std::string bytes = original;
        bytes[13] = static_cast<char>(c.unit);
        bytes[14] = static_cast<char>(c.x >> 8);
        bytes[15] = static_cast<char>(c.x & 0xFF);
        bytes[16] = static_cast<char>(c.y >> 8);
        bytes[17] = static_cast<char>(c.y & 0xFF);
        PLAnyBmp bmp;
        ASSERT_EQ(DecodeBytes(bytes, bmp).code, 0);
        EXPECT_EQ(bmp.GetResolution(), c.expected) << int(c.unit) << " " << c.x << " " << c.y;
    }
}

TEST(JpegDecoder, TruncatedFilesDecodeWithoutError)
{
    const std::string bytes = Data("colour.jpg");
    // The file is kept to half its length, all but its final two bytes, where a JPEG's
    // end-of-image marker sits, or only 700 bytes.
    for (std::size_t keep : {bytes.size() / 2, bytes.size() - 2, std::size_t{700}}) {
        PLAnyBmp bmp;
        const imagetest::ImageError outcome = DecodeBytes(bytes.substr(0, keep), bmp);
        EXPECT_EQ(outcome.code, 0) << keep << ": " << outcome.text;
        // The header is intact, so the full width of 97 comes out even though pixel data is
        // missing.
        EXPECT_EQ(bmp.GetWidth(), 97);
    }
    const std::string progressive = Data("progressive.jpg");
    PLAnyBmp bmp;
    EXPECT_EQ(DecodeBytes(progressive.substr(0, progressive.size() / 2), bmp).code, 0);
}

TEST(JpegDecoder, LibjpegErrorsBecomeCodeSix)
{
    // The header ends before the frame: libjpeg's own message, in the decoder frame.
    PLAnyBmp bmp;
    // A start-of-image marker followed at once by end of image, with no frame between them.
    const imagetest::ImageError outcome = DecodeBytes(std::string("\xFF\xD8\xFF\xD9", 4), bmp);
    EXPECT_EQ(outcome.code, PL_ERR_FORMAT);
    EXPECT_EQ(outcome.text.rfind("Decoder error: ", 0), 0u) << outcome.text;
    ASSERT_GE(outcome.text.size(), 2u);
    EXPECT_EQ(outcome.text.substr(outcome.text.size() - 2), "\n\n");

    // A corrupt frame header (zero width) in a real file.
    std::string bytes = Data("colour.jpg");
    const std::size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // Bytes 7–8 after the marker are the width, here set to 0.
    bytes[sof + 7] = 0;
    bytes[sof + 8] = 0;
    EXPECT_EQ(DecodeBytes(bytes, bmp).code, PL_ERR_FORMAT);
    // The decoder is still usable after an error.
    EXPECT_EQ(DecodeBytes(Data("colour.jpg"), bmp).code, 0);
}

TEST(JpegDecoder, HugeDimensionsAreRefusedBeforeAllocating)
{
    std::string bytes = Data("colour.jpg");
    const std::size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // 60000 × 60000 pixels.
    bytes[sof + 5] = static_cast<char>(0xEA);
    // With low bytes 0x60, each side is 0xEA60 = 60000.
    bytes[sof + 6] = 0x60;
    bytes[sof + 7] = static_cast<char>(0xEA);
    bytes[sof + 8] = 0x60;
    PLAnyBmp bmp;
    const imagetest::ImageError outcome = DecodeBytes(bytes, bmp);
    EXPECT_EQ(outcome.code, PL_ERR_NO_MEMORY);
    // This text has no "Decoder error: " prefix, unlike the other failures tested here.
    EXPECT_EQ(outcome.text, "Out of memory creating bitmap.");
}

TEST(JpegDecoder, RequestedDepthBelowThePicturesIsRefused)
{
    PLAnyBmp bmp;
    // Requests 8 bits for a colour JPEG, whose pixels need more.
    const imagetest::ImageError outcome = DecodeBytes(Data("colour.jpg"), bmp, 8);
    EXPECT_EQ(outcome.code, PL_ERR_FORMAT);
    EXPECT_EQ(outcome.text, "Image bit depth doesn't match request.");
}

// Builds an EXIF APP1 payload: "Exif\0\0", a TIFF header in the chosen byte order with its IFD at
// offset 8, then two entries. Make has count 4 and value 0; Orientation is a single SHORT holding
// `orientation`. A zero next-IFD offset ends it.
std::string ExifBlock(uint16_t orientation, bool bigEndian)
{
    auto u16 = [bigEndian](uint16_t v) {
        return bigEndian ? std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}
                         : std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    auto u32 = [&](uint32_t v) {
        return bigEndian ? u16(static_cast<uint16_t>(v >> 16)) + u16(static_cast<uint16_t>(v))
                         : u16(static_cast<uint16_t>(v)) + u16(static_cast<uint16_t>(v >> 16));
    };
    std::string tiff = (bigEndian ? "MM" : "II") + u16(42) + u32(8) + u16(2);
    tiff += u16(0x010F) + u16(2) + u32(4) + u32(0);          // Make
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0);
    return std::string("Exif\0\0", 6) + tiff + u32(0);
}

TEST(JpegDecoder, ExifOrientationIsReadWithinBounds)
{
    for (bool bigEndian : {false, true}) {
        const std::string block = ExifBlock(6, bigEndian);
        EXPECT_EQ(PLReadExifOrientation(reinterpret_cast<const uint8_t*>(block.data()), block.size()), 6);
        // Every truncation is safe (the copy has exactly that many bytes).
        for (std::size_t n = 0; n < block.size(); ++n) {
            std::unique_ptr<uint8_t[]> copy(new uint8_t[n + 1]);
            std::memcpy(copy.get(), block.data(), n);
            const int value = PLReadExifOrientation(copy.get(), n);
            // A cut-short block gives 0 when the orientation entry is lost and 6 when it survives.
            EXPECT_TRUE(value == 0 || value == 6);
        }
    }
    // An IFD offset far outside the block.
    std::string hostile = ExifBlock(6, false);
    // TIFF bytes 4–7 are the little-endian IFD offset; this turns 8 into 0x7F0000FF, far past the
    // block's end.
    hostile[6 + 4] = '\xFF';
    hostile[6 + 7] = '\x7F';
    EXPECT_EQ(PLReadExifOrientation(reinterpret_cast<const uint8_t*>(hostile.data()), hostile.size()), 0);

    // In a file: an APP1 marker right after the start of image.
    const std::string block = ExifBlock(3, false);
    // A marker's length counts its own two length bytes as well as the payload.
    const auto length = static_cast<uint16_t>(block.size() + 2);
    std::string bytes = Data("colour.jpg");
    // The marker goes after the two start-of-image bytes, ahead of the JFIF segment.
    bytes.insert(2, std::string{'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + block);
    PLAnyBmp bmp;
    EXPECT_EQ(DecodeBytes(bytes, bmp).code, 0);
}

TEST(Recognition, FormatsAndTheirCodes)
{
    struct Case {
        const char* name;
        std::string bytes;
        PLFileType type;
        int code;
    };
    std::string pict(600, '\0');
    pict.replace(522, 4, "\x00\x11\x02\xFF", 4);
    std::string targa(20, '\0');
    // A Targa file has no signature; here only the image type at byte 2 and the depth at byte 16
    // are set.
    targa[2] = 2;
    targa[16] = 24;
    const Case cases[] = {
        {"png", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, 'x'), PLFileType::Png, PL_ERR_NOT_COMPILED},
        {"gif", "GIF89a" + std::string(40, 'x'), PLFileType::Gif, PL_ERR_NOT_COMPILED},
        {"tiff", std::string("II*\0", 4) + std::string(40, 'x'), PLFileType::Tiff, PL_ERR_NOT_COMPILED},
        {"targa", targa, PLFileType::Targa, PL_ERR_NOT_COMPILED},
        {"pict", pict, PLFileType::Pict, PL_ERR_NOT_COMPILED},
        {"pgm", "P5 3 3 255\n" + std::string(9, 'x'), PLFileType::Pgm, PL_ERR_NOT_COMPILED},
        {"psd", "8BPS" + std::string(40, 'x'), PLFileType::Psd, PL_ERR_NOT_COMPILED},
        {"text", "Hello, this is only text.\n", PLFileType::Unknown, PL_ERR_UNKNOWN_FILE_TYPE},
        {"empty", "", PLFileType::Unknown, PL_ERR_UNKNOWN_FILE_TYPE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PLAnyPicDecoder::DetermineFileType(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.type)
            << c.name;
        PLAnyBmp bmp;
        const imagetest::ImageError outcome = DecodeBytes(c.bytes, bmp);
        // The recognised formats other than JPEG come back as not compiled, apart from text and
        // empty input, which are unknown.
        EXPECT_EQ(outcome.code, c.code) << c.name;
    }
    PLAnyBmp bmp;
    // These texts carry the "Decoder error: " prefix and end in a single newline.
    EXPECT_EQ(DecodeBytes("Hello, text", bmp).text, "Decoder error: Unknown file type.\n");
    EXPECT_EQ(DecodeBytes("GIF89a", bmp).text, "Decoder error: Library not compiled for this file type.\n");
}

TEST(Sources, FilesAndResources)
{
    PLAnyPicDecoder decoder;
    PLAnyBmp bmp;
    const std::string missing = testsupport::TestRoot() + "/missing.jpg";
    const imagetest::ImageError notFound = ErrorOf([&] { decoder.DecodeFromFile(missing, bmp, 32); });
    EXPECT_EQ(notFound.code, PL_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(notFound.text, "Decoder error: Opening " + missing + " failed\n");
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("empty.jpg"), "");
    EXPECT_NE(ErrorOf([&] { decoder.DecodeFromFile(dir.file("empty.jpg"), bmp, 32); }).code, 0);
    // Only a regular file is read: a folder fails, and a FIFO without writer fails
    // at once instead of blocking the open.
    const std::string fifo = dir.file("fifo.jpg");
    // A FIFO that no process writes to.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& notRegular : {testsupport::TestRoot(), fifo})
        EXPECT_EQ(ErrorOf([&] { decoder.DecodeFromFile(notRegular, bmp, 32); }).code, PL_ERR_OPEN_FAILED) << notRegular;

    // A file too large for any picture is refused before it is read (a sparse file).
    {
        const std::string path = dir.file("huge.bmp");
        testsupport::WriteFile(path, "BM");
        // Extends the file one byte past the limit without writing data, so it takes no disk
        // space.
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(PLFileSource::kMaxFileBytes + 1)), 0);
        EXPECT_EQ(ErrorOf([&] { decoder.DecodeFromFile(path, bmp, 32); }).code, PL_ERR_NO_MEMORY);
    }

    // Resource 900 is the test picture compiled into the program.
    decoder.DecodeFromResource(900, bmp, 32);
    PLAnyBmp fromFile;
    decoder.DecodeFromFile(imagetest::ImageData("data/colour.jpg"), fromFile, 32);
    ASSERT_EQ(bmp.GetWidth(), fromFile.GetWidth());
    // Row 10 must match over its whole length in bytes.
    EXPECT_EQ(std::memcmp(bmp.GetRows()[10], fromFile.GetRows()[10], fromFile.GetRowBytes()), 0);
    const imagetest::ImageError noResource = ErrorOf([&] { decoder.DecodeFromResource(31999, bmp, 32); });
    // An absent resource fails as an open failure, with its number in the message.
    EXPECT_EQ(noResource.code, PL_ERR_OPEN_FAILED);
    EXPECT_EQ(noResource.text, "Decoder error: Opening resource 31999 failed\n");
}

}
