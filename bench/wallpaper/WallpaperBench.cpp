// Wallpaper benchmarks: F2 on a 4000 x 3000 photograph with BestFit 1 on a
// 1600 x 1200 screen against decoding that picture plus writing a 1600 x 1200 BMP
// alone, and the longest stall of the window thread while F2 runs with its popup.
//
// The picture: the most detailed photograph (largest file) that covers 4000 x 3000
// in $ZANDORO_BENCH_PICTURES (for example /usr/share/backgrounds/mate), brought to
// that size, else a detailed picture made here; saved once as JPEG quality 90. The desktop is a stand-in that takes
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
#include <QTimer>

#include "BenchPictures.h"
#include "BenchSupport.h"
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
    return benchsupport::WorkFolder("wallpaper");
}

// The most detailed photograph of $ZANDORO_BENCH_PICTURES at 4000 x 3000, or a
// detailed picture made here.
std::string Photograph()
{
    return benchsupport::BenchPicture(WorkFolder(), 4000, 3000);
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
