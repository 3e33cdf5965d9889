// The install that never makes the window thread wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WallpaperTestSupport.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "util/Folders.h"
#include "wallpaper/CWallpaperJob.h"

namespace {

using platform::WallpaperStyle;
using wallpaper::CWallpaperHelper;
using wallpaper::CWallpaperJob;
using wallpaper::InstallResult;
namespace settings = app::Settings;

// Start builds each job; the fixture keeps a raw pointer to the fake desktop because the helper
// takes ownership of it.
class WallpaperJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        // BestFit is on for every test and set back to 0 in TearDown; with it on, the first test
        // expects a 2048×1024 picture to come out 1024 wide on the 1024×768 helper.
        app::CSettingsStore::Write(settings::BestFit, 1);
        // Emptying this folder means no file from an earlier run is there when a job starts.
        std::filesystem::remove_all(util::GetWindowsFolder());
    }
    void TearDown() override { app::CSettingsStore::Write(settings::BestFit, 0); }

    // The backend moves into the helper and the helper into the job, so desktop is valid only
    // while the returned job lives.
    std::unique_ptr<CWallpaperJob> Start(const std::string& picture)
    {
        auto backend = std::make_unique<testsupport::FakeBackend>();
        desktop = backend.get();
        auto helper = std::make_unique<CWallpaperHelper>(std::move(backend), 1024, 768);
        return std::make_unique<CWallpaperJob>(
            std::move(helper), picture, [this](const std::string& text) { texts.push_back(text); },
            [this](InstallResult result, const std::string& reason) {
                // Result and reason are pushed together and cleared together, so the two vectors
                // keep the same length.
                results.push_back(result);
                reasons.push_back(reason);
            });
    }

    testsupport::TempDir folder;
    testsupport::MessageRecorder messages;
    testsupport::FakeBackend* desktop = nullptr;
    std::vector<std::string> texts;
    std::vector<InstallResult> results;
    std::vector<std::string> reasons;
};

TEST_F(WallpaperJobTest, ConvertsOnAWorkerAndTellsTheDesktopOnTheWindowThread)
{
    const std::string picture = folder.file("wide.bmp");
    testsupport::WritePatternBmp(picture, 2048, 1024);
    auto job = Start(picture);
    EXPECT_TRUE(job->Running());
    // Polls until the job says it has stopped; a false return ends the test.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !job->Running(); }, 20000));
    ASSERT_EQ(results, std::vector<InstallResult>{InstallResult::Installed});
    EXPECT_EQ(texts, (std::vector<std::string>{"Lade Quelldatei...", "Gr\xF6\xDF" "e anpassen...",
                                               "Schreibe neue Bitmap...", "Setze Wallpaper...", "Fertig."}));
    ASSERT_EQ(desktop->installs.size(), 1u);
    PLAnyBmp written;
    // The file handed to the desktop is decoded back: 2048 wide shrunk to the 1024-wide helper
    // gives 1024.
    ASSERT_TRUE(testsupport::Decode(desktop->installs[0].path, written));
    EXPECT_EQ(written.GetWidth(), 1024);
    // Every recorded desktop call must come from the test thread, none from the worker.
    for (const std::thread::id caller : desktop->Callers())
        EXPECT_EQ(caller, std::this_thread::get_id());
}

TEST_F(WallpaperJobTest, FailuresEndTheJobWithTheirReason)
{
    const std::string broken = folder.file("broken.jpg");
    testsupport::WriteFile(broken, "\xFF\xD8\xFF\xE0 not really a picture");
    const std::string picture = folder.file("small.bmp");
    testsupport::WritePatternBmp(picture, 64, 48);
    struct Case {
        const char* name;
        std::string path;
        bool reachable;
        InstallResult result;
    };
    const Case cases[] = {
        {"missing file", folder.file("none.jpg"), true, InstallResult::NoSuchFile},
        {"not a picture", broken, true, InstallResult::DecodeFailed},
        {"unreachable desktop", picture, false, InstallResult::InstallFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        reasons.clear();
        auto job = Start(c.path);
        // desktop exists only after Start returns, so this is the earliest point to set
        // reachability.
        desktop->reachable = c.reachable;
        ASSERT_TRUE(testsupport::SpinUntil([&] { return !job->Running(); }, 20000));
        ASSERT_EQ(results, std::vector<InstallResult>{c.result});
        // The assert above leaves exactly one result, so reasons holds exactly one entry.
        EXPECT_FALSE(reasons[0].empty());
        // Each Start makes a new FakeBackend, so this looks only at the current case's desktop.
        EXPECT_TRUE(desktop->installs.empty());
    }
}

// A job destroyed while its worker converts is abandoned: the worker ends on its
// own and the desktop is never told.
TEST_F(WallpaperJobTest, AnAbandonedJobReachesNoDesktop)
{
    const std::string picture = folder.file("large.bmp");
    testsupport::WritePatternBmp(picture, 3000, 2000);
    auto job = Start(picture);
    job.reset(); // the helper and its desktop go with it
    // Long enough for the worker to finish its steps; their ends must go nowhere
    // (a sanitizer run sees any use of what the job owned).
    testsupport::SpinFor(1500);
    EXPECT_TRUE(texts.size() <= 1u) << "only the first step's text, shown before the worker started";
    // Neither success nor failure may be reported once the job is gone.
    EXPECT_TRUE(results.empty());
}

}
