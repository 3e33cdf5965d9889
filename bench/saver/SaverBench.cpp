// Saver display benchmarks: a picture change on a 1600 x 1200 view against the
// decode alone, and on a 1920 x 1080 view with and without the background
// continued beyond the canvas; the cost of building a view's background and of
// the continuation alone; the clock's repaint each minute; one fade step of a
// panel, the time from process start to the first picture painted, and the peak
// memory while showing 4000 x 3000 pictures.
//
// Pictures: the most detailed photograph (largest file) of at least the wanted
// size in $ZANDORO_BENCH_PICTURES (scripts/bench-image.sh points it at the
// photographs of mate-backgrounds), brought to exactly 1600 x 1200 or 4000 x 3000;
// without one, a detailed picture made here. The
// start and memory figures come from child runs of this program
// (--child-start, --child-memory) on Qt's offscreen platform with one 1600 x 1200
// screen, so they include the start of a real process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include "BenchPictures.h"
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "platform/CAppServices.h"
#include "saver/BackgroundFill.h"
#include "saver/CFadePanel.h"
#include "saver/CSaverWnd.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CSlideshowWnd.h"
#include "saver/CZandoroPV.h"

namespace {

namespace fs = std::filesystem;

std::string g_selfPath;

fs::path WorkFolder()
{
    return benchsupport::WorkFolder("saver");
}

// An image folder of `count` copies of `picture` with their catalogue.
std::string PictureFolder(const std::string& name, int count, const std::string& picture)
{
    const fs::path folder = WorkFolder() / name;
    fs::create_directories(folder);
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    for (int i = 0; i < count; ++i) {
        const fs::path file = folder / ("pic" + std::to_string(i) + ".jpg");
        if (!fs::exists(file))
            fs::copy_file(picture, file);
        xml += "<ENTRY d=\"Picture " + std::to_string(i) + "\" f=\"" + std::to_string(fs::file_size(file))
               + "\" ft=\"" + std::to_string(1000 + i) + "\" l=\"http://pictures.example/" + std::to_string(i)
               + ".jpg\" n=\"" + file.string() + "\"/>";
    }
    xml += "</DATABASE>";
    FILE* out = std::fopen((folder / "pic_info.xml").string().c_str(), "wb");
    if (out) {
        std::fwrite(xml.data(), 1, xml.size(), out);
        std::fclose(out);
    }
    return folder.string();
}

// Qt's offscreen platform with one 1600 x 1200 screen.
QByteArray OffscreenPlatform()
{
    const fs::path config = WorkFolder() / "screen-1600x1200.json";
    FILE* out = std::fopen(config.string().c_str(), "wb");
    if (out) {
        std::fputs(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96, "dpr": 1}]})",
                   out);
        std::fclose(out);
    }
    return QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config.string());
}

void UseBenchSettings(const std::string& folder)
{
    app::CSettingsStore::SetProfileName("zandoro-saver-bench");
    app::AppContext::SetDatabaseFolderPath(folder);
    app::CSettingsStore::Write(app::Settings::bCheckDatabaseRestricted, 0);
}

// --- in-process benchmarks ---

void BM_DecodeOnly(benchmark::State& state)
{
    const std::string path = benchsupport::BenchPicture(WorkFolder(), 1600, 1200);
    PLAnyPicDecoder decoder;
    for (auto _ : state) {
        PLAnyBmp bmp;
        decoder.DecodeFromFile(path, bmp, 32);
        benchmark::DoNotOptimize(bmp.GetBits());
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

// Decode, fit, compose and paint: what a picture change costs on a 1600 x 1200
// view (the picture box is 1086 x 748, so the photograph is shrunk).
void BM_PictureChange(benchmark::State& state)
{
    const std::string path = benchsupport::BenchPicture(WorkFolder(), 1600, 1200);
    UseBenchSettings(PictureFolder("one", 1, path));
    saver::CSlideshowWnd view(false);
    view.resize(1600, 1200);
    view.show();
    view.Create();
    const QRect box = view.Layout().pictureRect.toQRect();
    for (auto _ : state) {
        view.Painter()->LoadPicture(path, "Picture");
        view.RepaintNow(box);
        view.repaint(box);
    }
}
// The fit and the compose run on the decoder's worker thread: timed by the wall
// clock, with the CPU time of the whole process.
BENCHMARK(BM_PictureChange)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A picture change on a 1920 x 1080 view, with the background continued beyond
// the canvas (range 1) or black beside it (0): the continuation is built with
// the view, so the change itself does the same work either way.
void BM_PictureChangeWide(benchmark::State& state)
{
    const std::string path = benchsupport::BenchPicture(WorkFolder(), 1600, 1200);
    UseBenchSettings(PictureFolder("one", 1, path));
    app::CSettingsStore::Write(app::Settings::bFillWideScreens, static_cast<int>(state.range(0)));
    saver::CSlideshowWnd view(false);
    view.resize(1920, 1080);
    view.show();
    view.Create();
    const QRect box = view.Layout().pictureRect.toQRect();
    for (auto _ : state) {
        view.Painter()->LoadPicture(path, "Picture");
        view.RepaintNow(box);
        view.repaint(box);
    }
    app::CSettingsStore::Write(app::Settings::bFillWideScreens, 1);
}
BENCHMARK(BM_PictureChangeWide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A painter host that only holds the screen.
class ScreenOnlyHost : public saver::IPainterHost {
public:
    explicit ScreenOnlyHost(QSize size) : m_screen(size, QImage::Format_RGB32) {}
    QImage& Screen() override { return m_screen; }
    void ScreenChanged(const QRect&) override {}
    void RepaintNow(const QRect&) override {}
    std::uint32_t& OverlayFlags() override { return m_flags; }

private:
    QImage m_screen;
    std::uint32_t m_flags = 0;
};

saver::CScreenLayout LayoutFor(QSize window)
{
    saver::CScreenLayout layout;
    layout.ApplyScale(saver::CScreenLayout::ScaleFor(window), window);
    return layout;
}

// What a view's painter costs to build (fonts, the artwork decoded, scaled and
// placed) for a window of range 0 x range 1, with the background continued
// beyond the canvas (range 2 = 1) or not.
void BM_ViewBackground(benchmark::State& state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    app::CSettingsStore::SetProfileName("zandoro-saver-bench");
    app::CSettingsStore::Write(app::Settings::bFillWideScreens, static_cast<int>(state.range(2)));
    const saver::CScreenLayout layout = LayoutFor(size);
    ScreenOnlyHost host(size);
    for (auto _ : state) {
        const saver::CSlideshowPainter painter(layout, size, host);
        benchmark::DoNotOptimize(painter.Background().constBits());
    }
    app::CSettingsStore::Write(app::Settings::bFillWideScreens, 1);
}
BENCHMARK(BM_ViewBackground)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({2560, 1080, 0})
    ->Args({2560, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);

// The continuation alone, on the background of a window of range 0 x range 1.
void BM_WideScreenFill(benchmark::State& state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    app::CSettingsStore::SetProfileName("zandoro-saver-bench");
    app::CSettingsStore::Write(app::Settings::bFillWideScreens, 0);
    const saver::CScreenLayout layout = LayoutFor(size);
    ScreenOnlyHost host(size);
    const saver::CSlideshowPainter painter(layout, size, host);
    const saver::BackgroundTexture texture = saver::CSlideshowPainter::ArtworkTexture(layout);
    QImage background;
    for (auto _ : state) {
        state.PauseTiming();
        background = painter.Background().copy();
        state.ResumeTiming();
        saver::ContinueBeyondCanvas(background, painter.CanvasRect(), texture);
        benchmark::DoNotOptimize(background.constBits());
    }
    app::CSettingsStore::Write(app::Settings::bFillWideScreens, 1);
}
BENCHMARK(BM_WideScreenFill)->Args({1920, 1080})->Args({2560, 1080})->Args({1280, 1024})->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

// What the clock costs each minute on a 1920 x 1080 view: the repaint of its
// rectangle and the copy to the window.
void BM_ClockMinute(benchmark::State& state)
{
    UseBenchSettings(PictureFolder("one", 1, benchsupport::BenchPicture(WorkFolder(), 1600, 1200)));
    app::CSettingsStore::Write(app::Settings::bShowClock, 1);
    saver::CSlideshowWnd view(false);
    view.resize(1920, 1080);
    view.show();
    view.Create();
    const QRect clock = view.Painter()->ClockRect();
    for (auto _ : state) {
        view.OnTimer(saver::CSlideshowWnd::kTimerClock);
        view.repaint(clock);
    }
    app::CSettingsStore::Write(app::Settings::bShowClock, 0);
}
BENCHMARK(BM_ClockMinute)->Unit(benchmark::kMicrosecond);

// One step of a fade: blend the news panel (890 x 257) over its background and
// copy the result to the window.
void BM_FadeStep(benchmark::State& state)
{
    UseBenchSettings(PictureFolder("one", 1, benchsupport::BenchPicture(WorkFolder(), 1600, 1200)));
    saver::CSlideshowWnd view(false);
    view.resize(1600, 1200);
    view.show();
    view.Create();
    const saver::LayoutRect rect = view.Layout().newsPanelRect;
    saver::CFadePanel panel(QSize(rect.width(), rect.height()));
    QPainter(&panel.Pixels()).fillRect(panel.Pixels().rect(), QColor(30, 30, 40));
    const QPoint pos(rect.left, rect.top);
    int alpha = 0;
    for (auto _ : state) {
        panel.Blend(alpha, view.Painter()->Background(), pos);
        panel.Draw(view.Screen(), pos);
        view.repaint(rect.toQRect());
        alpha = (alpha + 7) & 255;
    }
}
BENCHMARK(BM_FadeStep)->Unit(benchmark::kMicrosecond);

// --- child runs ---

// Runs this program with `arguments` and returns the line it prints.
std::string RunChild(const QStringList& arguments)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(OffscreenPlatform()));
    child.setProcessEnvironment(env);
    child.start(QString::fromStdString(g_selfPath), arguments);
    if (!child.waitForFinished(60000))
        return {};
    return child.readAllStandardOutput().trimmed().toStdString();
}


// From the start of the process to the first picture painted, 100 pictures.
void BM_StartToFirstPicture(benchmark::State& state)
{
    const std::string folder = PictureFolder("hundred", 100, benchsupport::BenchPicture(WorkFolder(), 1600, 1200));
    for (auto _ : state) {
        const std::int64_t start = benchsupport::NowNs();
        const std::string painted = RunChild({QStringLiteral("--child-start"), QString::fromStdString(folder)});
        if (painted.empty()) {
            state.SkipWithError("the child run failed");
            return;
        }
        state.SetIterationTime(static_cast<double>(std::stoll(painted) - start) / 1e9);
    }
}
BENCHMARK(BM_StartToFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Peak resident memory of a saver on a 1600 x 1200 screen changing through
// 4000 x 3000 pictures.
void BM_PeakMemoryLargePictures(benchmark::State& state)
{
    const std::string folder = PictureFolder("large", 6, benchsupport::BenchPicture(WorkFolder(), 4000, 3000));
    double peakMb = 0;
    for (auto _ : state) {
        const std::string kb = RunChild({QStringLiteral("--child-memory"), QString::fromStdString(folder)});
        if (kb.empty()) {
            state.SkipWithError("the child run failed");
            return;
        }
        peakMb = std::stod(kb) / 1024.0;
    }
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_PeakMemoryLargePictures)->Unit(benchmark::kMillisecond)->Iterations(1);

// The child: starts the saver as the program does and reports when the first
// picture has reached the window (steady clock, ns).
int ChildStart(int argc, char** argv, const std::string& folder)
{
    QApplication application(argc, argv);
    platform::CAppServices services;
    app::AppContext::SetServices(&services);
    UseBenchSettings(folder);
    saver::CSaverWnd* window = saver::CSaverWnd::CreateSaverWindow();
    if (!window)
        return 2;
    window->repaint();
    std::printf("%lld\n", static_cast<long long>(benchsupport::NowNs()));
    std::fflush(stdout);
    std::_Exit(0);
}

// The child: shows six 4000 x 3000 pictures one after another and reports the
// peak resident memory in KiB.
int ChildMemory(int argc, char** argv, const std::string& folder)
{
    QApplication application(argc, argv);
    platform::CAppServices services;
    app::AppContext::SetServices(&services);
    UseBenchSettings(folder);
    saver::CSaverWnd* window = saver::CSaverWnd::CreateSaverWindow();
    if (!window)
        return 2;
    window->OnTimer(saver::CSlideshowWnd::kTimerStartup);
    for (int i = 0; i < 6; ++i) {
        window->ChangePicture();
        window->repaint();
    }
    const long peakKb = benchsupport::PeakResidentKb();
    std::printf("%ld\n", peakKb);
    std::fflush(stdout);
    std::_Exit(0);
}

}

int main(int argc, char** argv)
{
    g_selfPath = fs::canonical("/proc/self/exe").string();
    if (argc == 3 && std::strcmp(argv[1], "--child-start") == 0)
        return ChildStart(argc, argv, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--child-memory") == 0)
        return ChildMemory(argc, argv, argv[2]);

    qputenv("QT_QPA_PLATFORM", OffscreenPlatform());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
