// Configuration dialog benchmarks: a thumbnail decoded reduced against in full,
// and a child run of the dialog on a folder of 400 pictures of 1600 x 1200 that
// reports when the dialog is on screen, when all thumbnails are in, the longest
// stretch its event loop was blocked meanwhile and the peak resident memory, with
// the desktop's thumbnail cache empty and filled.
//
// The 400 pictures are hard links to one JPEG of quality 90 (a photograph from
// $ZANDORO_BENCH_PICTURES, else a detailed picture made here; kept in
// ~/.cache/zandoro-bench/config), so the files come from the page cache as
// pictures a download has just written would. The child runs on
// Qt's offscreen platform, so it includes the start of a real process but no X
// server.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include "BenchPictures.h"
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "config/CThumbnailGrid.h"
#include "config/CZandoroPVDlg.h"
#include "config/ThumbnailImage.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "platform/CAppServices.h"
#include "util/ThumbnailCachePath.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 400;

std::string g_selfPath;

fs::path WorkFolder()
{
    static const fs::path folder = benchsupport::WorkFolder("config");
    return folder;
}

// The thumbnail cache of the benchmarks and their children (XDG_CACHE_HOME),
// fixed before anything runs.
fs::path g_cacheFolder;

fs::path CacheFolder()
{
    return g_cacheFolder;
}

// Empties the shared thumbnail cache and nothing else.
void ForgetThumbnails()
{
    fs::remove_all(g_cacheFolder / "thumbnails");
}

// The folder of 400 pictures with its catalogue, made once.
std::string PictureFolder()
{
    const fs::path folder = WorkFolder() / "four-hundred";
    if (fs::exists(folder / "pic_info.xml"))
        return folder.string();
    fs::create_directories(folder);
    const std::string picture = benchsupport::BenchPicture(WorkFolder(), 1600, 1200);
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    for (int i = 0; i < kPictures; ++i) {
        const fs::path path = folder / ("pic" + std::to_string(i) + ".jpg");
        fs::remove(path);
        fs::create_hard_link(picture, path);
        xml += "<ENTRY d=\"Picture\" f=\"" + std::to_string(fs::file_size(path)) + "\" ft=\""
               + std::to_string(1700000000 + i) + "\" l=\"http://pictures.example/" + std::to_string(i) + "\" n=\""
               + path.string() + "\"/>";
    }
    xml += "</DATABASE>";
    if (FILE* file = std::fopen((folder / "pic_info.xml").c_str(), "w")) {
        std::fputs(xml.c_str(), file);
        std::fclose(file);
    }
    return folder.string();
}


// --- in-process ---

// Decoding, scaling and storing the shared thumbnail: a picture seen the first time.
void BM_ThumbnailReduced(benchmark::State& state)
{
    const std::string picture = benchsupport::BenchPicture(WorkFolder(), 1600, 1200);
    const std::string cached = util::CachedThumbnailPath(picture, util::ThumbnailSize::Normal);
    PLAnyPicDecoder decoder;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(cached);
        state.ResumeTiming();
        benchmark::DoNotOptimize(config::LoadThumbnail(decoder, picture));
    }
}
BENCHMARK(BM_ThumbnailReduced)->Unit(benchmark::kMillisecond);

// Reading the shared thumbnail back: a picture seen before.
void BM_ThumbnailCached(benchmark::State& state)
{
    const std::string picture = benchsupport::BenchPicture(WorkFolder(), 1600, 1200);
    PLAnyPicDecoder decoder;
    config::LoadThumbnail(decoder, picture);
    for (auto _ : state)
        benchmark::DoNotOptimize(config::LoadThumbnail(decoder, picture));
}
BENCHMARK(BM_ThumbnailCached)->Unit(benchmark::kMillisecond);

void BM_ThumbnailFromFullDecode(benchmark::State& state)
{
    const std::string picture = benchsupport::BenchPicture(WorkFolder(), 1600, 1200);
    PLAnyPicDecoder decoder;
    PLAnyBmp full;
    for (auto _ : state) {
        decoder.DecodeFromFile(picture, full, 32);
        benchmark::DoNotOptimize(config::MakeThumbnail(full));
    }
}
BENCHMARK(BM_ThumbnailFromFullDecode)->Unit(benchmark::kMillisecond);

// --- the child run ---

struct ChildReport {
    long long shownNs = 0;
    long long loadedNs = 0;
    double maxBlockMs = 0;
    double maxBusyMs = 0;
    double processCpuMs = 0;
    long peakKb = 0;
};

bool RunChild(const std::string& folder, ChildReport& report)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child's settings and thumbnail cache stay in the benchmark's own folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((WorkFolder() / "settings").string()));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(CacheFolder().string()));
    child.setProcessEnvironment(env);
    child.start(QString::fromStdString(g_selfPath), {QStringLiteral("--child-dialog"), QString::fromStdString(folder)});
    if (!child.waitForFinished(120000))
        return false;
    const std::string out = child.readAllStandardOutput().trimmed().toStdString();
    return std::sscanf(out.c_str(), "%lld %lld %lf %lf %lf %ld", &report.shownNs, &report.loadedNs,
                       &report.maxBlockMs, &report.maxBusyMs, &report.processCpuMs, &report.peakKb)
           == 6;
}

// From the start of the process to the dialog on screen (the iteration time);
// all thumbnails, the longest blocked stretch of the event loop and the peak
// memory as counters (the worst of the runs). Argument 0: the first opening, with
// an empty thumbnail cache before every run; 1: a later opening, every thumbnail
// cached by an opening before.
void BM_DialogWith400Pictures(benchmark::State& state)
{
    const std::string folder = PictureFolder();
    const bool cached = state.range(0) != 0;
    ForgetThumbnails();
    ChildReport warmUp;
    if (cached && !RunChild(folder, warmUp)) {
        state.SkipWithError("the child run failed");
        return;
    }
    double allThumbnailsMs = 0;
    double bestThumbnailsMs = 1e12;
    double maxBlockMs = 0;
    double maxBusyMs = 0;
    double cpuMs = 0;
    double peakMb = 0;
    for (auto _ : state) {
        if (!cached)
            ForgetThumbnails();
        const long long start = benchsupport::NowNs();
        ChildReport report;
        if (!RunChild(folder, report)) {
            state.SkipWithError("the child run failed");
            return;
        }
        state.SetIterationTime(static_cast<double>(report.shownNs - start) / 1e9);
        const double thumbnailsMs = static_cast<double>(report.loadedNs - start) / 1e6;
        allThumbnailsMs = std::max(allThumbnailsMs, thumbnailsMs);
        bestThumbnailsMs = std::min(bestThumbnailsMs, thumbnailsMs);
        maxBlockMs = std::max(maxBlockMs, report.maxBlockMs);
        maxBusyMs = std::max(maxBusyMs, report.maxBusyMs);
        cpuMs = std::max(cpuMs, report.processCpuMs);
        peakMb = std::max(peakMb, static_cast<double>(report.peakKb) / 1024.0);
    }
    state.counters["all_thumbnails_ms"] = allThumbnailsMs;
    state.counters["best_all_thumbnails_ms"] = bestThumbnailsMs;
    state.counters["max_block_ms"] = maxBlockMs;
    state.counters["max_busy_ms"] = maxBusyMs;
    state.counters["process_cpu_ms"] = cpuMs;
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_DialogWith400Pictures)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// CPU time of a clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID) in ms.
double CpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The child: opens the dialog as start-up does, watches its event loop with a
// 5 ms timer while the thumbnails load, and prints the moment it was shown, the
// moment the last thumbnail was in (steady clock, ns), the longest gap between
// two ticks beyond their period (ms), the most CPU time the window thread spent
// within one gap (ms: the part of a gap that is the dialog's own work, not waiting
// for a core on a busy machine), the process's CPU time from show to the last
// thumbnail (ms) and the peak resident memory (KiB).
int ChildDialog(int argc, char** argv, const std::string& folder)
{
    QApplication application(argc, argv);
    platform::CAppServices services;
    app::AppContext::SetServices(&services);
    app::CSettingsStore::SetProfileName("zandoro-config-bench");
    app::AppContext::SetDatabaseFolderPath(folder);
    // All 400 pictures stay: the preview pane's slideshow prunes by the settings.
    app::CSettingsStore::Write(app::Settings::bCheckDatabaseRestricted, 0);

    auto dialog = std::make_unique<config::CZandoroPVDlg>();
    ChildReport report;
    double cpuAtTick = 0;
    double cpuAtShow = 0;
    constexpr int kTickMs = 5;
    QElapsedTimer sinceTick;
    QTimer watch;
    watch.setInterval(kTickMs);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        report.maxBlockMs = std::max(report.maxBlockMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6 - kTickMs);
        sinceTick.restart();
        const double cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        report.maxBusyMs = std::max(report.maxBusyMs, cpu - cpuAtTick);
        cpuAtTick = cpu;
        if (!dialog->Grid().LoaderRunning() && !dialog->Grid().Thumbnail(kPictures - 1).isNull()) {
            report.loadedNs = benchsupport::NowNs();
            report.processCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuAtShow;
            dialog->accept();
        }
    });
    QTimer::singleShot(0, dialog.get(), [&] {
        report.shownNs = benchsupport::NowNs();
        cpuAtShow = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        cpuAtTick = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        sinceTick.start();
        watch.start();
    });
    dialog->DoModal();
    std::printf("%lld %lld %.2f %.2f %.1f %ld\n", report.shownNs, report.loadedNs, report.maxBlockMs,
                report.maxBusyMs, report.processCpuMs, benchsupport::PeakResidentKb());
    std::fflush(stdout);
    // As the program does when the dialog closes: the thumbnail loader stores
    // the shared thumbnails it made.
    dialog.reset();
    std::_Exit(0);
}

}

int main(int argc, char** argv)
{
    g_selfPath = fs::canonical("/proc/self/exe").string();
    if (argc == 3 && std::strcmp(argv[1], "--child-dialog") == 0)
        return ChildDialog(argc, argv, argv[2]);
    // The work folder follows XDG_CACHE_HOME: fix it before that points elsewhere.
    g_cacheFolder = WorkFolder() / "cache";
    setenv("XDG_CACHE_HOME", g_cacheFolder.c_str(), 1);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
