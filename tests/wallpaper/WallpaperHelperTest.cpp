// The wallpaper helper over a recording desktop: what is written, in which steps,
// and what each failure leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>

#include "WallpaperTestSupport.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "image/PLBlit.h"
#include "image/PLFilterResizeGaussian.h"
#include "support/SyncRecorder.h"
#include "support/TempDir.h"
#include "util/Folders.h"
#include "util/TimeStamp.h"
#include "wallpaper/BestFit.h"
#include "wallpaper/CWallpaperHelper.h"
#include "wallpaper/IWallpaperProgress.h"
#include "wallpaper/WallpaperFile.h"

namespace {

using platform::WallpaperStyle;
using testsupport::FakeBackend;
using wallpaper::CWallpaperHelper;
using wallpaper::InstallResult;
namespace settings = app::Settings;

constexpr uint32_t kDesktopColour = 0x204060;

class WallpaperHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::CSettingsStore::Write(settings::BestFit, 0);
        std::filesystem::remove_all(util::GetWindowsFolder());
    }

    // A helper over a fake desktop in `style` on a width × height screen; the fake
    // stays reachable through `desktop`.
    std::unique_ptr<CWallpaperHelper> Helper(WallpaperStyle style, int width = 1024, int height = 768)
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->style = style;
        desktop = backend.get();
        return std::make_unique<CWallpaperHelper>(std::move(backend), width, height);
    }

    std::string Picture(int width, int height)
    {
        const std::string path = folder.file("picture" + std::to_string(width) + "x" + std::to_string(height) + ".bmp");
        testsupport::WritePatternBmp(path, width, height);
        return path;
    }

    // Installs a 2048 × 1024 picture with best fit in `style` on the 1024 × 768
    // screen; `written` is the wallpaper file, `resized` the picture's Gaussian
    // resize to 1024 × 512.
    void InstallWithBestFit(WallpaperStyle style, PLAnyBmp& written, PLAnyBmp& resized)
    {
        app::CSettingsStore::Write(settings::BestFit, 1);
        auto helper = Helper(style);
        ASSERT_EQ(helper->Install(Picture(2048, 1024), progress), InstallResult::Installed);
        ASSERT_TRUE(testsupport::Decode(desktop->installs.at(0).path, written));
        ASSERT_EQ(written.GetWidth(), 1024);
        ASSERT_EQ(written.GetHeight(), 768);
        PLAnyBmp source;
        testsupport::MakePattern(source, 2048, 1024);
        PLFilterResizeGaussian(1024, 512, 1.0).Apply(source, resized);
    }

    testsupport::TempDir folder;
    testsupport::RecordingProgress progress;
    testsupport::MessageRecorder messages;
    FakeBackend* desktop = nullptr;
};

// Without best fit the picture is written as it is; the bar stands at 10, 40 and 100.
TEST_F(WallpaperHelperTest, WithoutBestFitThePictureIsWrittenUnchanged)
{
    auto helper = Helper(WallpaperStyle::Stretch);
    ASSERT_EQ(helper->Install(Picture(2048, 1024), progress), InstallResult::Installed);

    EXPECT_EQ(progress.positions, (std::vector<int>{10, 40, 100}));
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Lade Quelldatei...", "Gr\xF6\xDF" "e anpassen...",
                                                        "Setze Wallpaper...", "Fertig."}));
    ASSERT_EQ(desktop->installs.size(), 1u);
    EXPECT_EQ(desktop->installs[0].style, WallpaperStyle::Stretch);
    EXPECT_EQ(desktop->installs[0].path, util::GetWindowsFolder() + "/" + app::CSettingsStore::GetProfileName() + ".m_bmp");
    PLAnyBmp written;
    ASSERT_TRUE(testsupport::Decode(desktop->installs[0].path, written));
    PLAnyBmp expected;
    testsupport::MakePattern(expected, 2048, 1024);
    ASSERT_EQ(written.GetWidth(), 2048);
    ASSERT_EQ(written.GetHeight(), 1024);
    for (int y : {0, 511, 1023})
        for (int x : {0, 1000, 2047})
            EXPECT_EQ(testsupport::PixelAt(written, x, y), testsupport::PixelAt(expected, x, y));
    EXPECT_TRUE(messages.messages.empty());
}

// The worked cases of best fit on a 1024 × 768 screen: a 2048 × 1024 picture
// shrinks to 1024 × 512.
TEST_F(WallpaperHelperTest, BestFitCentresTheShrunkPictureOnTheDesktopColour)
{
    PLAnyBmp written;
    PLAnyBmp resized;
    ASSERT_NO_FATAL_FAILURE(InstallWithBestFit(WallpaperStyle::Center, written, resized));
    EXPECT_EQ(progress.positions, (std::vector<int>{10, 40, 80, 100}));
    EXPECT_EQ(progress.texts[2], "Schreibe neue Bitmap...");
    // At (0, 128), margins in the desktop colour.
    for (int x : {0, 400, 1023}) {
        EXPECT_EQ(testsupport::PixelAt(written, x, 0), kDesktopColour);
        EXPECT_EQ(testsupport::PixelAt(written, x, 127), kDesktopColour);
        EXPECT_EQ(testsupport::PixelAt(written, x, 640), kDesktopColour);
        EXPECT_EQ(testsupport::PixelAt(written, x, 767), kDesktopColour);
        for (int y : {0, 255, 511})
            EXPECT_EQ(testsupport::PixelAt(written, x, 128 + y), testsupport::PixelAt(resized, x, y));
    }
}

TEST_F(WallpaperHelperTest, BestFitStretchCoversTheScreenAndCutsTheOverhangEqually)
{
    PLAnyBmp written;
    PLAnyBmp resized;
    ASSERT_NO_FATAL_FAILURE(InstallWithBestFit(WallpaperStyle::Stretch, written, resized));
    // Drawn 1536 × 768 at (-256, 0): canvas (x, y) shows the resized picture's
    // pixel ((x + 256) · 1024 / 1536, y · 512 / 768).
    for (int y : {0, 1, 2, 383, 767})
        for (int x : {0, 1, 2, 511, 1023})
            EXPECT_EQ(testsupport::PixelAt(written, x, y),
                      testsupport::PixelAt(resized, (x + 256) * 1024 / 1536, y * 512 / 768))
                << x << "," << y;
}

TEST_F(WallpaperHelperTest, BestFitWritesUnchangedWhereItDoesNotApply)
{
    struct Case {
        const char* name;
        int width;
        int height;
        WallpaperStyle style;
        int writtenWidth;
        int writtenHeight;
    };
    const Case cases[] = {
        {"one dimension matches the screen", 1024, 600, WallpaperStyle::Center, 1024, 600},
        {"tiled", 2048, 1024, WallpaperStyle::Tile, 2048, 1024},
        {"small picture is enlarged to fill", 640, 480, WallpaperStyle::Center, 1024, 768},
    };
    app::CSettingsStore::Write(settings::BestFit, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto helper = Helper(c.style);
        ASSERT_EQ(helper->Install(Picture(c.width, c.height), progress), InstallResult::Installed);
        PLAnyBmp written;
        ASSERT_TRUE(testsupport::Decode(desktop->installs.at(0).path, written));
        EXPECT_EQ(written.GetWidth(), c.writtenWidth);
        EXPECT_EQ(written.GetHeight(), c.writtenHeight);
    }
}

// Desktops that reload only on a changed setting get the two names in turn, and the
// older file goes; the others get the one name every time.
TEST_F(WallpaperHelperTest, AlternatesFileNamesWhereTheDesktopNeedsANewName)
{
    const std::string first = wallpaper::WallpaperFile::NextPath("", false);
    const std::string second = wallpaper::WallpaperFile::OtherPath(first);
    const std::string picture = Picture(64, 48);
    for (const bool reloads : {false, true}) {
        SCOPED_TRACE(reloads);
        auto helper = Helper(WallpaperStyle::Center);
        desktop->reloadsSameName = reloads;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(helper->Install(picture, progress), InstallResult::Installed);
        if (reloads) {
            for (const auto& install : desktop->installs)
                EXPECT_EQ(install.path, first);
            continue;
        }
        ASSERT_EQ(desktop->installs.size(), 3u);
        EXPECT_EQ(desktop->installs[0].path, first);
        EXPECT_EQ(desktop->installs[1].path, second);
        EXPECT_EQ(desktop->installs[2].path, first);
        EXPECT_TRUE(std::filesystem::exists(first));
        EXPECT_FALSE(std::filesystem::exists(second));
    }
    // Only the wallpaper file is left: no temporary file.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(util::GetWindowsFolder()))
        ++files;
    EXPECT_EQ(files, 1);
}

// The file reaches the disk under its temporary name, before it takes the
// wallpaper's name, and the folder after the rename: a power cut leaves the old
// wallpaper or the whole new one.
TEST_F(WallpaperHelperTest, TheWallpaperFileIsFlushedBeforeAndAfterTheRename)
{
    const std::string path = wallpaper::WallpaperFile::NextPath("", false);
    std::filesystem::create_directories(util::GetWindowsFolder());
    const std::string data = std::filesystem::canonical(util::GetWindowsFolder()).string();
    PLAnyBmp bmp;
    testsupport::MakePattern(bmp, 16, 8);
    const testsupport::SyncRecorder syncs;
    wallpaper::WallpaperFile::Write(path, bmp);
    const std::vector<std::string> paths = syncs.Paths();
    ASSERT_EQ(paths.size(), 2u);
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_EQ(paths[0].rfind(data + "/" + name + ".", 0), 0u) << paths[0];
    EXPECT_EQ(paths[1], data);
}

// Each failure says so, and leaves the desktop and the wallpaper file as they were.
TEST_F(WallpaperHelperTest, FailuresLeaveTheWallpaperAsItWas)
{
    const std::string garbage = folder.file("garbage.jpg");
    testsupport::WriteFile(garbage, "\xFF\xD8\xFF\xE0 not really a picture");
    // A BMP header for 60000 × 60000 pixels at 32 bits: beyond the library's limits.
    constexpr char kHugeHeader[] = "BM\0\0\0\0\0\0\0\0\x36\0\0\0"        // file header
                                   "\x28\0\0\0\x60\xEA\0\0\x60\xEA\0\0\x01\0\x20\0" // size, width, height, planes, bits
                                   "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
    static_assert(sizeof kHugeHeader - 1 == 54);
    const std::string huge(kHugeHeader, sizeof kHugeHeader - 1);
    const std::string hugePath = folder.file("huge.bmp");
    testsupport::WriteFile(hugePath, huge);

    struct Case {
        const char* name;
        std::string path;
        InstallResult result;
    };
    const Case cases[] = {
        {"missing file", folder.file("none.jpg"), InstallResult::NoSuchFile},
        {"not a picture", garbage, InstallResult::DecodeFailed},
        {"beyond the library's limits", hugePath, InstallResult::DecodeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto helper = Helper(WallpaperStyle::Center);
        desktop->current = "/old/wallpaper.bmp";
        messages.messages.clear();
        EXPECT_EQ(helper->Install(c.path, progress), c.result);
        EXPECT_TRUE(desktop->installs.empty());
        EXPECT_EQ(desktop->current, "/old/wallpaper.bmp");
        EXPECT_FALSE(std::filesystem::exists(util::GetWindowsFolder()));
        EXPECT_FALSE(helper->LastError().empty());
        EXPECT_EQ(messages.messages.size(), c.result == InstallResult::NoSuchFile ? 0u : 1u);
    }
}

TEST_F(WallpaperHelperTest, AnUnwritableFolderOrAnUnreachableDesktopFailsWithItsMessage)
{
    const std::string picture = Picture(64, 48);
    {
        auto helper = Helper(WallpaperStyle::Center);
        desktop->reachable = false;
        EXPECT_EQ(helper->Install(picture, progress), InstallResult::InstallFailed);
        EXPECT_EQ(progress.texts.back(), "Fehler !");
        EXPECT_EQ(progress.positions.back(), 100);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0], "Fake wallpaper: unreachable");
        EXPECT_EQ(messages.icons[0], app::MessageIcon::Stop);
    }
    // The data folder is a file: nothing can be written below it.
    std::filesystem::remove_all(util::GetWindowsFolder());
    testsupport::WriteFile(util::GetWindowsFolder(), "in the way");
    auto helper = Helper(WallpaperStyle::Center);
    EXPECT_EQ(helper->Install(picture, progress), InstallResult::WriteFailed);
    EXPECT_TRUE(desktop->installs.empty());
    EXPECT_EQ(messages.messages.size(), 2u);
    std::filesystem::remove(util::GetWindowsFolder());
}

TEST_F(WallpaperHelperTest, StyleValuesFollowTheDesktopAndApplyStyleWritesThem)
{
    struct Case {
        WallpaperStyle style;
        bool stretch;
        bool tile;
        bool center;
    };
    for (const Case c : {Case{WallpaperStyle::Center, false, false, true}, Case{WallpaperStyle::Tile, false, true, false},
                         Case{WallpaperStyle::Stretch, true, false, false}}) {
        auto helper = Helper(c.style);
        EXPECT_EQ(helper->IsStretch(), c.stretch);
        EXPECT_EQ(helper->IsTile(), c.tile);
        EXPECT_EQ(helper->IsCenter(), c.center);
    }
    auto helper = Helper(WallpaperStyle::Center);
    helper->ApplyStyleTile();
    EXPECT_TRUE(helper->IsTile());
    EXPECT_EQ(desktop->style, WallpaperStyle::Tile);
    helper->ApplyStyleStretch();
    EXPECT_EQ(desktop->style, WallpaperStyle::Stretch);
    helper->ApplyStyleCenter();
    EXPECT_EQ(desktop->style, WallpaperStyle::Center);

    // A desktop that cannot be read counts as Center.
    auto unreachable = std::make_unique<FakeBackend>();
    unreachable->style = WallpaperStyle::Tile;
    unreachable->reachable = false;
    CWallpaperHelper blind(std::move(unreachable), 1024, 768);
    EXPECT_TRUE(blind.IsCenter());
}

TEST(WallpaperCycleTest, DueAfterTheWholeNumberOfDays)
{
    const double now = *util::ParseTimeStamp("6/10/2026 12:00:00");
    const auto before = [now](double days) { return util::FormatTimeStamp(now - days * 86400); };
    struct Case {
        const char* name;
        std::string lastUpdate;
        int cycleDays;
        bool due;
    };
    const Case cases[] = {
        {"2.9 days of 3", before(2.9), 3, false},
        {"3.0 days of 3", before(3.0), 3, true},
        {"the default stamp", app::kLongAgo, 1, true},
        {"half a day of 1", before(0.5), 1, false},
        {"clock set back half a day", before(-0.5), 1, false},
        {"clock set back a day", before(-1.0), 30, true},
        {"unreadable stamp", "yesterday", 30, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWallpaperHelper::IsCycleDue(c.lastUpdate, now, c.cycleDays), c.due) << c.name;
}

}

namespace {

// Runs the work on a thread of its own, as the popup does.
class ThreadedProgress final : public wallpaper::IWallpaperProgress {
public:
    void SetText(const std::string&) override {}
    void SetPos(int) override {}
    void Run(const std::function<void()>& work) override { std::thread(work).join(); }
};

}

// A desktop's settings service belongs to the window thread (GSettings' keyfile
// backend reloads its file there): the popup's worker only decodes, fits and writes.
TEST_F(WallpaperHelperTest, EveryDesktopCallStaysOnTheCallingThread)
{
    app::CSettingsStore::Write(settings::BestFit, 1);
    auto helper = Helper(WallpaperStyle::Center);
    desktop->reloadsSameName = false; // asks for the current wallpaper too
    ThreadedProgress threaded;
    ASSERT_EQ(helper->Install(Picture(2048, 1024), threaded), InstallResult::Installed);
    const std::vector<std::thread::id> callers = desktop->Callers();
    ASSERT_GE(callers.size(), 4u); // construction, the plan's style, picture and colour, the install
    for (const std::thread::id caller : callers)
        EXPECT_EQ(caller, std::this_thread::get_id());
}

// The dialog keeps one helper for its lifetime: an install keeps the style the
// desktop has then, not the one it had when the helper was made. A style chosen
// with UseStyle (the tool's option) is installed with the picture.
TEST_F(WallpaperHelperTest, AnInstallKeepsTheDesktopsStyleOfTheMoment)
{
    const std::string picture = Picture(64, 48);
    auto helper = Helper(WallpaperStyle::Stretch);
    desktop->style = WallpaperStyle::Tile; // changed in the settings sheet meanwhile
    ASSERT_EQ(helper->Install(picture, progress), InstallResult::Installed);
    EXPECT_EQ(desktop->installs.at(0).style, WallpaperStyle::Tile);
    EXPECT_TRUE(helper->IsTile());

    helper->UseStyle(WallpaperStyle::Center);
    desktop->style = WallpaperStyle::Stretch;
    ASSERT_EQ(helper->Install(picture, progress), InstallResult::Installed);
    EXPECT_EQ(desktop->installs.at(1).style, WallpaperStyle::Center);
}

// Fitted to the screen, the picture touches both screen edges of its limiting side
// (in floating point, side · (screen / side) can truncate a pixel short), and the
// stretched one covers the whole canvas.
TEST(BestFitTest, TheLimitingSideMeetsTheScreenForEverySize)
{
    struct Screen {
        int width;
        int height;
    };
    for (const Screen screen : {Screen{1024, 768}, Screen{1920, 1080}, Screen{1366, 768}, Screen{2560, 1440}}) {
        int seams = 0;
        for (int width = 3; width < 4000; width += 7) {
            for (int height = 3; height < 3000; height += 11) {
                if (!wallpaper::NeedsBestFit(width, height, screen.width, screen.height))
                    continue;
                const PLPoint size = wallpaper::BestFitSize(width, height, screen.width, screen.height);
                const bool meets = size.x == screen.width || size.y == screen.height;
                const bool inside = size.x <= screen.width && size.y <= screen.height && size.x >= 1 && size.y >= 1;
                if (!meets || !inside) {
                    if (++seams <= 3)
                        ADD_FAILURE() << width << "x" << height << " on " << screen.width << "x" << screen.height
                                      << " becomes " << size.x << "x" << size.y;
                }
            }
        }
        EXPECT_EQ(seams, 0) << screen.width << "x" << screen.height;
    }

    // Stretched: no pixel of the desktop colour on any edge of the canvas.
    constexpr uint32_t kMargin = 0x00FF00;
    for (const PLPoint fitted : {PLPoint{1023, 555}, PLPoint{777, 768}, PLPoint{1024, 311}}) {
        PLAnyBmp picture;
        picture.Create(fitted.x, fitted.y, 32, false, false);
        PLFill(picture, PLPixel32{10, 20, 30, 0});
        PLAnyBmp canvas;
        wallpaper::DrawBestFit(picture, 1024, 768, true, kMargin, canvas);
        for (int x = 0; x < 1024; ++x)
            for (int y : {0, 767})
                ASSERT_NE(testsupport::PixelAt(canvas, x, y), kMargin) << fitted.x << "x" << fitted.y << " at " << x;
        for (int y = 0; y < 768; ++y)
            for (int x : {0, 1023})
                ASSERT_NE(testsupport::PixelAt(canvas, x, y), kMargin) << fitted.x << "x" << fitted.y << " at " << y;
    }
}
