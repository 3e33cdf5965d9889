// Wallpaper benchmarks: F2 on a 4000 x 3000 photograph with BestFit 1 on a
// 1600 x 1200 screen against decoding that picture plus writing a 1600 x 1200 BMP
// alone, and the longest stall of the window thread while F2 runs with its popup.
//
// The picture: the largest photograph in $ZANDORO_BENCH_PICTURES (for example
// /usr/share/backgrounds/mate) brought to 4000 x 3000, else a detailed picture
// made here; saved once as JPEG quality 90. The desktop is a stand-in that takes
// every install at once, so the figures are the program's own work. Settings and
// the wallpaper file go to a folder of the benchmark's own.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTimer>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLBmpEncoder.h"
#include "platform/IWallpaperBackend.h"
#include "wallpaper/CSilentProgress.h"
#include "wallpaper/CWallpaperHelper.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;

fs::path WorkFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path folder = cache && *cache ? fs::path(cache) : fs::path(home ? home : ".") / ".cache";
    folder /= "zandoro-bench/wallpaper";
    fs::create_directories(folder);
    return folder;
}

std::string Photograph()
{
    const fs::path path = WorkFolder() / "photograph-4000x3000.jpg";
    if (fs::exists(path))
        return path.string();
    QImage source;
    if (const char* pictures = std::getenv("ZANDORO_BENCH_PICTURES")) {
        std::error_code error;
        std::uintmax_t best = 0;
        fs::path chosen;
        for (const auto& entry : fs::recursive_directory_iterator(pictures, error)) {
            const std::uintmax_t bytes = entry.path().extension() == ".jpg" ? fs::file_size(entry.path(), error) : 0;
            if (bytes > best) {
                best = bytes;
                chosen = entry.path();
            }
        }
        if (!chosen.empty())
            source = QImage(QString::fromStdString(chosen.string()));
    }
    QImage picture(4000, 3000, QImage::Format_RGB32);
    if (!source.isNull()) {
        picture = source.scaled(4000, 3000, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 4000, 3000);
    } else {
        QRandomGenerator random(7);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const int n = static_cast<int>(random.bounded(48));
                row[x] = qRgb((x * 255 / 4000 + n) & 255, (y * 255 / 3000 + n) & 255, ((x ^ y) + n) & 255);
            }
        }
    }
    picture.save(QString::fromStdString(path.string()), "JPEG", 90);
    return path.string();
}

// A desktop that takes every picture at once.
class InstantDesktop final : public platform::IWallpaperBackend {
public:
    std::string Name() const override { return "bench"; }
    bool ReadStyle(platform::WallpaperStyle& style, std::string&) override
    {
        style = platform::WallpaperStyle::Center;
        return true;
    }
    bool WriteStyle(platform::WallpaperStyle, std::string&) override { return true; }
    std::string CurrentWallpaper() override { return m_current; }
    bool Install(const std::string& path, platform::WallpaperStyle, std::string&) override
    {
        m_current = path;
        return true;
    }
    std::uint32_t DesktopColour() override { return 0; }
    bool ReloadsSameFileName() const override { return false; }

private:
    std::string m_current;
};

void DecodeThenWriteScreenBmp(benchmark::State& state)
{
    const std::string picture = Photograph();
    const std::string output = (WorkFolder() / "screen.bmp").string();
    PLAnyBmp screen;
    screen.Create(kScreenWidth, kScreenHeight, 32, false, false);
    for (auto _ : state) {
        PLAnyBmp decoded;
        PLAnyPicDecoder().DecodeFromFile(picture, decoded, 32);
        PLBmpEncoder().EncodeToFile(output, screen);
        benchmark::DoNotOptimize(decoded.GetRows());
    }
}
BENCHMARK(DecodeThenWriteScreenBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

void F2BestFit(benchmark::State& state)
{
    const std::string picture = Photograph();
    app::CSettingsStore::Write(app::Settings::BestFit, 1);
    wallpaper::CWallpaperHelper helper(std::make_unique<InstantDesktop>(), kScreenWidth, kScreenHeight);
    wallpaper::CSilentProgress progress;
    for (auto _ : state) {
        if (helper.Install(picture, progress) != wallpaper::InstallResult::Installed)
            state.SkipWithError("install failed");
    }
}
BENCHMARK(F2BestFit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest gap between the ticks of a 5 ms timer on the window thread while
// `work` runs there (in milliseconds).
template <typename Work>
double LongestTickGap(const Work& work)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 gap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gap = std::max(gap, now - last);
        last = now;
    });
    ticks.start(5);
    clock.start();
    work();
    gap = std::max(gap, clock.nsecsElapsed() - last);
    return static_cast<double>(gap) / 1e6;
}

// F2 with the popup on Qt's offscreen platform: a 5 ms timer of the window thread
// stands for the saver's fades; the counter is the longest gap between its ticks.
void F2WindowThreadStall(benchmark::State& state)
{
    const std::string picture = Photograph();
    app::CSettingsStore::Write(app::Settings::BestFit, 1);
    wallpaper::CWallpaperHelper helper(std::make_unique<InstantDesktop>(), kScreenWidth, kScreenHeight);
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, LongestTickGap([&] {
            if (!helper.SetWallpaperFromFile(picture))
                state.SkipWithError("install failed");
        }));
    }
    state.counters["max_stall_ms"] = longest;
}
BENCHMARK(F2WindowThreadStall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same gap while the window thread only waits for 200 ms: what the machine's
// other load costs without any work of ours.
void IdleWindowThreadStall(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, LongestTickGap([] {
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
        }));
    }
    state.counters["max_stall_ms"] = longest;
}
BENCHMARK(IdleWindowThreadStall)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    // Settings and the wallpaper file stay in the benchmark's own folder.
    const std::string home = (WorkFolder() / "home").string();
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
