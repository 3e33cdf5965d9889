/*
 * Drives a whole saver window against local test servers. Each test points the database folder at
 * a temp dir, starts the saver with its online-start timer armed, then spins the event loop until
 * the ticker, the picture update or the end of the window shows the expected effect. SetUp writes
 * a three-picture catalogue, stamps the ticker and picture updates as long past and removes the
 * ticker cache file, so the feed comes only from this test's server. TearDown deletes through a
 * QPointer, which is already null once the saver has deleted itself, so an ended window is never
 * deleted twice.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "online/CDownloadProgressDlg.h"
#include "online/CPictureUpdateLogic.h"
#include "online/CTicker.h"
#include "saver/CSaverWnd.h"
#include "saver/CZandoroPV.h"
#include "support/ContentServer.h"
#include "support/FaultServer.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "SaverFixtures.h"
#include "UrlRecorder.h"

using saver::CSaverWnd;
namespace settings = app::Settings;

namespace {

// One news item with a link and one weather station. The first test waits for ItemCount() == 1 and
// a non-null weather record, and expects F1 to open this item's URL1.
const char* const kFeed =
    "<FEED><INFORMER><N><DATE>13.12.</DATE><HTM1>Winter testing opens</HTM1><HTM2>Nine teams.</HTM2>"
    "<URL1>http://news.example/winter.html</URL1></N></INFORMER>"
    "<WEATHER><S id=\"EDDN\">Circuit<TEMP>8 C</TEMP></S></WEATHER></FEED>";

// Runs the event loop until `done` holds; 20 s is only a safety net.
bool SpinUntil(const std::function<bool()>& done)
{
    // Forwards to the shared spin helper so the tests here can use a short name.
    return testsupport::SpinUntil(done);
}

// Sends a move with no button held straight to the widget, with the global position mapped from
// the widget's own. Two moves to different points end the saver; a repeated point does not.
void SendMove(QWidget* w, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

class SaverOnlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        testsupport::ResetDisplaySettings();
        // Downloads are stored here and the catalogue is read from here. The tests look for
        // 2026_new.jpg and pic_info.xml in this folder.
        app::AppContext::SetDatabaseFolderPath(folder.path());
        testsupport::WritePictureFolder(folder.path(), 3);
        // Both stamps lie long in the past, which makes the ticker and picture updates due once
        // the online start fires.
        app::CSettingsStore::Write(settings::TickerLastUpdate, app::kLongAgo);
        app::CSettingsStore::Write(settings::PictureLastUpdate, app::kLongAgo);
        std::filesystem::remove(online::CTicker::CacheFilePath());
    }
    void TearDown() override
    {
        // Deleting a null QPointer target is a no-op, so this only removes a window that a test
        // left running.
        delete saverWnd.data();
        testsupport::ResetDisplaySettings();
    }
    // Builds and shows an 800x600 saver, then arms the online-start timer with kOnlineStartMs; the
    // feed and picture updates follow from that timer.
    CSaverWnd* StartSaver()
    {
        saverWnd = new CSaverWnd();
        saverWnd->resize(800, 600);
        saverWnd->show();
        saverWnd->Create();
        saverWnd->Timers().Start(CSaverWnd::kTimerOnlineStart, CSaverWnd::kOnlineStartMs);
        return saverWnd;
    }

    // Database folder: it holds the catalogue and the stored pictures.
    testsupport::TempDir folder;
    // Files served by ContentServer: the feed, list.xml and the offered pictures.
    testsupport::TempDir content;
    // Becomes null by itself when the saver window deletes itself at its end.
    QPointer<CSaverWnd> saverWnd;
};

}

// The whole road inside one saver: the feed fills the panels' data, the due
// update stores the offered picture and the slideshow takes it in, F1 opens the
// news item shown last and ends the saver.
TEST_F(SaverOnlineTest, FeedAndPicturesArriveAndF1OpensTheNews)
{
    // The server root holds the feed as news-en.xml, a picture under bss/2026 and a list.xml that
    // offers it.
    testsupport::WriteFile(content.file("news-en.xml"), kFeed);
    std::filesystem::create_directories(content.file("bss/2026"));
    // The offered picture is a copy of pic0.jpg, so it decodes like the catalogue's own pictures.
    std::filesystem::copy_file(folder.file("pic0.jpg"), content.file("bss/2026/new.jpg"));
    // The list names dir 2026 and file new.jpg. The saver stores it as 2026_new.jpg in the
    // database folder, as checked below.
    testsupport::WriteFile(content.file("list.xml"),
                           "<L><ENTRY txt=\"New\"><D dir=\"2026\"><JPG n=\"new.jpg\" ft=\"99999\"/></D></ENTRY></L>");
    testsupport::ContentServer server(content.path());
    // Points the saver's server settings at this local server; the stall test later overrides only
    // the picture server.
    server.ConfigureSettings();
    // Records the URLs the saver asks to open, instead of starting a browser.
    testsupport::UrlRecorder browser;

    CSaverWnd* w = StartSaver();
    // The online start first brings in the ticker: one item from kFeed.
    ASSERT_TRUE(SpinUntil([&] { return w->State()->Ticker().ItemCount() == 1; }));
    EXPECT_NE(w->State()->Ticker().GetWeather(), nullptr);
    // The download progress window exists, but it is not shown while the saver runs the update.
    ASSERT_NE(w->ProgressWindow(), nullptr);
    EXPECT_FALSE(w->ProgressWindow()->isVisible());
    // Three catalogue pictures plus the downloaded one make four, once the slideshow has taken it
    // in.
    ASSERT_TRUE(SpinUntil([&] { return w->State()->PictureCount() == 4; }));
    EXPECT_TRUE(std::filesystem::exists(folder.file("2026_new.jpg")));
    // Waits until no transfer is busy before the key is sent.
    EXPECT_TRUE(SpinUntil([&] { return !w->ProgressWindow()->IsBusy(); }));

    // Steps the ticker once, so the single item counts as the one shown last, which is the item F1
    // opens.
    w->State()->Ticker().NextItem();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &f1);
    EXPECT_EQ(browser.opened, QStringList{"http://news.example/winter.html"});
    // F1 also ends the saver. The window deletes itself, which nulls the QPointer.
    EXPECT_TRUE(SpinUntil([&] { return saverWnd.isNull(); }));
}

TEST_F(SaverOnlineTest, F1WithoutNewsOpensTheHomePage)
{
    // The ticker and auto-connect are on, but nothing is served. The online timer is only armed
    // and has not fired, so no news item exists when F1 arrives.
    app::CSettingsStore::Write(settings::bShowTicker, 1);
    app::CSettingsStore::Write(settings::bCheckAutoConnect2NetPictures, 1);
    testsupport::UrlRecorder browser;
    CSaverWnd* w = StartSaver();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &f1);
    EXPECT_EQ(browser.opened, QStringList{"http://www.zandoro.example/"});
    // Turned back off, so later tests start with the ticker and auto-connect off.
    app::CSettingsStore::Write(settings::bShowTicker, 0);
    app::CSettingsStore::Write(settings::bCheckAutoConnect2NetPictures, 0);
}

// A mouse move ends the saver while a picture download waits for a server that
// sends nothing more: the transfer is cancelled, nothing half is stored.
TEST_F(SaverOnlineTest, LeavingDuringAStalledDownloadEndsTheSaver)
{
    // A route that answers with status 200 and the first bytes of a body, then sends nothing more,
    // which keeps the transfer open.
    testsupport::FaultServer pictures;
    pictures.SetRoute("/bss/d/stall.jpg", {testsupport::FaultServer::Kind::Stall, 200, "", "\xFF\xD8", 900000});
    testsupport::WriteFile(content.file("list.xml"),
                           "<L><ENTRY><D dir=\"d\"><JPG n=\"stall.jpg\" ft=\"5\"/></D></ENTRY></L>");
    testsupport::ContentServer server(content.path());
    server.ConfigureSettings();
    // Only the pictures come from the fault server; list.xml still comes from the content server.
    app::CSettingsStore::Write(settings::strPictureServer, pictures.BaseUrl() + "/bss/");
    app::CSettingsStore::Write(settings::bShowTicker, 1);
    // A snapshot of the catalogue taken before the start. It must be byte-identical after the
    // cancelled download.
    const std::string catalogue = testsupport::ReadFile(folder.file("pic_info.xml"));

    CSaverWnd* w = StartSaver();
    // Waits until the picture request is really in flight before the mouse moves.
    ASSERT_TRUE(SpinUntil([&] { return pictures.Requests("/bss/d/stall.jpg") == 1; }));
    // Two different points, because a repeated position does not end the saver.
    SendMove(w, {10, 10});
    SendMove(w, {30, 30});
    EXPECT_TRUE(SpinUntil([&] { return saverWnd.isNull(); }));
    // Nothing half-downloaded remains: the catalogue is unchanged, and there is no d_stall.jpg,
    // the name that the list's dir and file would give.
    EXPECT_EQ(testsupport::ReadFile(folder.file("pic_info.xml")), catalogue);
    EXPECT_FALSE(std::filesystem::exists(folder.file("d_stall.jpg")));
    app::CSettingsStore::Write(settings::bShowTicker, 0);
}
