// Image library benchmarks: JPEG decoding, the slideshow's fit and compose, the
// wallpaper's Gaussian resize, crop and BMP writing.
//
// Pictures: every *.jpg in $ZANDORO_BENCH_PICTURES (bench/run.sh points it at the
// photographs of mate-backgrounds), plus two detailed pictures made here (1600 ×
// 1200 and 2560 × 1920, fine noise over gradients: hard for a JPEG decoder).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "image/PLAnyBmp.h"
#include "BenchSupport.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLBmpEncoder.h"
#include "image/PLCompose.h"
#include "image/PLFilterCrop.h"
#include "image/PLFilterResizeBilinear.h"
#include "image/PLFilterResizeGaussian.h"

namespace {

namespace fs = std::filesystem;

fs::path WorkFolder()
{
    return benchsupport::WorkFolder();
}

// A detailed picture: gradients, rings and per-pixel noise, as a JPEG of quality 90.
std::string MakeDetailedJpeg(int width, int height)
{
    const fs::path path = WorkFolder() / ("detailed-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg");
    if (fs::exists(path))
        return path.string();
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr)
        return {};
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 63) - 32;
            const double ring = std::sin(std::hypot(x - width / 2, y - height / 3) / 7.0) * 60.0;
            const int r = static_cast<int>(x * 255 / width + ring) + n;
            const int g = static_cast<int>(y * 255 / height - ring) + n / 2;
            const int b = ((x / 16 + y / 16) % 2) * 120 + 60 + n;
            JSAMPLE* p = &row[static_cast<std::size_t>(x) * 3];
            p[0] = static_cast<JSAMPLE>(std::clamp(r, 0, 255));
            p[1] = static_cast<JSAMPLE>(std::clamp(g, 0, 255));
            p[2] = static_cast<JSAMPLE>(std::clamp(b, 0, 255));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
    return path.string();
}

void Decode(const std::string& path, PLBmp& bmp)
{
    PLAnyPicDecoder decoder;
    decoder.DecodeFromFile(path, bmp, 32);
}

// A 32-bit bitmap of the given size with the detailed picture's content.
void DetailedBitmap(PLAnyBmp& bmp, int width, int height)
{
    PLAnyBmp source;
    Decode(MakeDetailedJpeg(2560, 1920), source);
    PLFilterCrop(0, 0, width, height).Apply(source, bmp);
}

// The artwork stand-in: opaque black with a window of alpha 255 framed by a soft
// edge, as the background the slideshow composes into.
void Background(PLAnyBmp& bmp)
{
    bmp.Create(1600, 1200, 32, true, false);
    for (int y = 0; y < 1200; ++y) {
        uint8_t* row = bmp.GetRows()[y];
        for (int x = 0; x < 1600; ++x) {
            const int edge = std::min({x - 250, 1350 - x, y - 150, 1050 - y});
            row[4 * x + 0] = static_cast<uint8_t>(x / 7);
            row[4 * x + 1] = static_cast<uint8_t>(y / 5);
            row[4 * x + 2] = 90;
            row[4 * x + 3] = static_cast<uint8_t>(std::clamp(edge * 8, 0, 255));
        }
    }
}

void BM_DecodeJpeg(benchmark::State& state, std::string path)
{
    for (auto _ : state) {
        PLAnyBmp bmp;
        Decode(path, bmp);
        benchmark::DoNotOptimize(bmp.GetRows());
    }
}

void BM_FitBilinear(benchmark::State& state)
{
    PLAnyBmp source;
    DetailedBitmap(source, 1600, 1200);
    PLAnyBmp result;
    const PLFilterResizeBilinear fit(997, 748);
    for (auto _ : state) {
        fit.Apply(source, result);
        benchmark::DoNotOptimize(result.GetRows());
    }
}
BENCHMARK(BM_FitBilinear)->Unit(benchmark::kMillisecond);

void BM_ResizeGaussian(benchmark::State& state)
{
    PLAnyBmp source;
    DetailedBitmap(source, 2000, 1000);
    PLAnyBmp result;
    const PLFilterResizeGaussian resize(1024, 512, 1.0);
    for (auto _ : state) {
        resize.Apply(source, result);
        benchmark::DoNotOptimize(result.GetRows());
    }
}
BENCHMARK(BM_ResizeGaussian)->Unit(benchmark::kMillisecond);

void BM_Crop(benchmark::State& state)
{
    PLAnyBmp source;
    DetailedBitmap(source, 1600, 1200);
    PLAnyBmp result;
    const PLFilterCrop crop(100, 100, 1100, 900);
    for (auto _ : state) {
        crop.Apply(source, result);
        benchmark::DoNotOptimize(result.GetRows());
    }
}
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond);

void BM_Compose(benchmark::State& state)
{
    PLAnyBmp picture;
    DetailedBitmap(picture, 997, 748);
    PLAnyBmp background;
    Background(background);
    for (auto _ : state) {
        PLComposeThroughAlpha(background, picture, 301, 226);
        benchmark::DoNotOptimize(background.GetRows());
    }
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMillisecond);

void BM_EncodeBmp(benchmark::State& state)
{
    PLAnyBmp source;
    DetailedBitmap(source, 1600, 1200);
    const std::string out = (WorkFolder() / "encode.bmp").string();
    for (auto _ : state)
        PLBmpEncoder().EncodeToFile(out, source);
}
BENCHMARK(BM_EncodeBmp)->Unit(benchmark::kMillisecond);

// The slideshow's picture change: decode at 32 bits, fit into the box, compose
// into the background. Compare with BM_DecodeJpeg of the same file.
// Fused: the picture is fitted while it is decoded (DecodeFromFileResized), and
// each band of fitted rows is composed as soon as it is done; with two cores both
// run on the decoder's worker thread, beside the decoding. Timed by the wall clock
// (the CPU column is then the whole process's, both threads).
void BM_DecodeFitCompose(benchmark::State& state, std::string path)
{
    PLAnyBmp background;
    Background(background);
    PLAnyBmp fitted;
    PLAnyPicDecoder decoder;
    for (auto _ : state) {
        decoder.DecodeFromFileResized(
            path, fitted, [](int32_t, int32_t) { return PLPoint{997, 748}; },
            [&](int32_t first, int32_t count) { PLComposeThroughAlpha(background, fitted, 301, 226, first, count); });
        benchmark::DoNotOptimize(background.GetRows());
    }
}

// The same in three separate steps: decode the whole picture, resize, compose.
void BM_DecodeThenFitCompose(benchmark::State& state, std::string path)
{
    PLAnyBmp background;
    Background(background);
    PLAnyBmp picture;
    PLAnyBmp fitted;
    for (auto _ : state) {
        Decode(path, picture);
        PLFilterResizeBilinear(997, 748).Apply(picture, fitted);
        PLComposeThroughAlpha(background, fitted, 301, 226);
        benchmark::DoNotOptimize(background.GetRows());
    }
}

void RegisterPictures()
{
    std::vector<std::string> pictures = {MakeDetailedJpeg(1600, 1200), MakeDetailedJpeg(2560, 1920)};
    if (const char* folder = std::getenv("ZANDORO_BENCH_PICTURES"); folder && *folder && fs::is_directory(folder)) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".jpg" || ext == ".JPG" || ext == ".jpeg")
                found.push_back(entry.path().string());
        }
        std::sort(found.begin(), found.end());
        pictures.insert(pictures.end(), found.begin(), found.end());
    }
    for (const std::string& path : pictures) {
        const std::string name = fs::path(path).filename().string();
        benchmark::RegisterBenchmark(("BM_DecodeJpeg/" + name).c_str(), BM_DecodeJpeg, path)
            ->Unit(benchmark::kMillisecond);
    }
    std::vector<std::string> changes = {pictures.front()};
    if (const char* photo = std::getenv("ZANDORO_BENCH_PHOTO"); photo && *photo && fs::exists(photo))
        changes.emplace_back(photo);
    for (const std::string& path : changes) {
        const std::string name = fs::path(path).filename().string();
        benchmark::RegisterBenchmark(("BM_DecodeFitCompose/" + name).c_str(), BM_DecodeFitCompose, path)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_DecodeThenFitCompose/" + name).c_str(), BM_DecodeThenFitCompose, path)
            ->Unit(benchmark::kMillisecond);
    }
}

}

int main(int argc, char** argv)
{
    RegisterPictures();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
