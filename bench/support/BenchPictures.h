#pragma once

#include <filesystem>
#include <string>

#include <QImage>

namespace benchsupport {

// A detailed picture of width x height: gradients with per-pixel noise.
QImage DetailedPicture(int width, int height);

// A JPEG (quality 90) of exactly width x height in `folder`, made once: the most
// detailed photograph (largest file) in $ZANDORO_BENCH_PICTURES that covers the
// size, scaled to cover and cropped; without one, a DetailedPicture.
std::string BenchPicture(const std::filesystem::path& folder, int width, int height);

}
