/*
 * Makes the pictures the benchmarks decode. BenchPicture names its file after the size and reuses
 * it when it already exists. Otherwise it picks a source JPEG under $ZANDORO_BENCH_PICTURES, or
 * falls back to DetailedPicture, and saves the result once at that path.
 */
#include "BenchPictures.h"

#include <cstdint>
#include <cstdlib>

#include <QImageReader>
#include <QRandomGenerator>

namespace benchsupport {

namespace fs = std::filesystem;

QImage DetailedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // With a fixed seed, the same width and height give the same pixels on every run, so a deleted
    // cached file is remade identically.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = static_cast<int>(random.bounded(48));
            // Noise of 0 to 47 is added to each channel and wraps with & 255; at x = 1599 of 1600,
            // red is 254 + 47 = 301, which wraps to 45.
            row[x] = qRgb((x * 255 / width + n) & 255, (y * 255 / height + n) & 255, ((x ^ y) + n) & 255);
        }
    }
    return image;
}

std::string BenchPicture(const std::filesystem::path& folder, int width, int height)
{
    const fs::path path = folder / ("picture-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg");
    // A cached file is kept even after $ZANDORO_BENCH_PICTURES changes; delete it to choose again.
    if (fs::exists(path))
        return path.string();
    // The most detailed photograph (largest file) that covers the size.
    QImage source;
    if (const char* pictures = std::getenv("ZANDORO_BENCH_PICTURES")) {
        std::error_code error;
        std::uintmax_t best = 0;
        fs::path chosen;
        // With the error_code overload, an unreadable folder ends the walk instead of throwing;
        // only the lowercase ".jpg" extension is considered.
        for (const auto& entry : fs::recursive_directory_iterator(pictures, error)) {
            if (entry.path().extension() != ".jpg")
                continue;
            const QSize size = QImageReader(QString::fromStdString(entry.path().string())).size();
            const std::uintmax_t bytes = fs::file_size(entry.path(), error);
            // A file Qt cannot read gives an invalid size and fails the size test; strict > keeps
            // the first of equally large files.
            if (size.width() >= width && size.height() >= height && bytes > best) {
                best = bytes;
                chosen = entry.path();
            }
        }
        if (!chosen.empty())
            source = QImage(QString::fromStdString(chosen.string()));
    }
    // A source that fails to load is null and falls back too. Scaling by expanding covers both
    // sides and the copy crops from the top left: 6000 x 4000 for 4000 x 3000 scales to 4500 x
    // 3000 and keeps the left 4000 columns.
    QImage picture = source.isNull()
                         ? DetailedPicture(width, height)
                         : source.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                               .copy(0, 0, width, height);
    picture.save(QString::fromStdString(path.string()), "JPEG", 90);
    return path.string();
}

}
