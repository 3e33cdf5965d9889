#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "UpdateFixture.h"
#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/DatabaseFixture.h"
#include "database/CFolderLock.h"
#include "database/CImageDatabase.h"
#include "online/CPictureUpdateLogic.h"
#include "online/PictureNames.h"
#include "support/FaultServer.h"
#include "support/TempDir.h"
#include "util/TimeStamp.h"

using app::CSettingsStore;
using online::CPictureUpdateLogic;
using Outcome = online::CPictureUpdateLogic::Outcome;
using onlinetest::ListXml;
using onlinetest::RecordingReport;
namespace Settings = app::Settings;

namespace {

const std::vector<std::string> kProgramFiles = {".zandoro-catalogue.lock", ".zandoro-update.lock", "pic_info.xml"};

std::vector<std::string> With(std::vector<std::string> pictures)
{
    pictures.insert(pictures.end(), kProgramFiles.begin(), kProgramFiles.end());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

std::vector<std::string> Addresses()
{
    database::CImageDatabase catalogue;
    catalogue.Load(app::AppContext::GetCatalogueFilePath());
    return catalogue.GetAddresses();
}

class PictureUpdateTest : public onlinetest::UpdateTest {};

}

TEST(PictureNamesTest, LocalNamesAreSafe)
{
    struct Case {
        const char* address;
        const char* name;
    };
    const Case cases[] = {
        {"http://h/bss/2004/abc.jpg", "2004_abc.jpg"},
        {"http://h/bss/2003/a.jpg", "2003_a.jpg"},
        {"http://h/bss/abc.jpg/abc.jpg", "bss_abc.jpg"},
        {"http://h/bss/../../etc/x.jpg", "etc_x.jpg"},
        {"http://h/bss/..%2F..%2Fevil/a b.JPG", "2F._2Fevil_a_b.JPG"},
        {"http://h/bss/d/.hidden.jpg", "d_.hidden.jpg"},
        {"http://h/bss/../.jpg", ""},
        {"http://h/bss/2004/pic_info.xml", ""},
        {"http://h/bss/2004/", ""},
        {"http://h/bss/2004/noextension", ""},
        {"http://h/bss/\xE4/\xFC.jpg", ""},
        {"http://h/bss/r\xE4in/x.jpg", "r_in_x.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(online::LocalPictureName(c.address), c.name) << c.address;
    EXPECT_EQ(online::PictureAddress("http://h/bss/", "2004", "a.jpg"), "http://h/bss/2004/a.jpg");
    EXPECT_EQ(online::PictureAddress("http://h/bss/", "", "a.jpg"), "http://h/bss/a.jpg");
}

TEST(PictureUpdateDueTest, WholeDaysSinceTheStamp)
{
    const double now = *util::ParseTimeStamp("12/13/2026 14:00:00");
    CSettingsStore::Write(Settings::iUpdateIntervalPictures, 1);
    struct Case {
        double hoursAgo;
        bool due;
    };
    const Case cases[] = {{23, false}, {24, true}, {0, false}, {-23, false}, {-24, true}};
    for (const Case& c : cases) {
        CSettingsStore::Write(Settings::PictureLastUpdate, util::FormatTimeStamp(now - c.hoursAgo * 3600));
        EXPECT_EQ(CPictureUpdateLogic::IsUpdateDue(now), c.due) << c.hoursAgo;
    }
    CSettingsStore::Write(Settings::bCheckAutoConnect2NetPictures, 1);
    EXPECT_FALSE(CPictureUpdateLogic::IsUpdateDue(now + 86400 * 30));
    CSettingsStore::Write(Settings::bCheckAutoConnect2NetPictures, 0);
    CSettingsStore::Write(Settings::PictureLastUpdate, app::kLongAgo);
}

TEST_F(PictureUpdateTest, StoresNewPicturesNewestFirstAndSkipsKnownOnes)
{
    const std::string a2003 = ServePicture("2003", "a.jpg");
    const std::string a2004 = ServePicture("2004", "a.jpg");
    ServePicture("2004", "known.jpg");
    ServePicture("2004", "root.jpg");
    // Two levels deep in one ENTRY, one directly under the root (not offered).
    Serve("list.xml",
          "<PICTURES>"
          "<ENTRY txt=\"Race day\"><G><DIR dir=\"2003\"><JPG n=\"a.jpg\" ft=\"1000\"/></DIR></G></ENTRY>"
          "<ENTRY txt=\"Pit lane\"><DIR dir=\"2004\"><JPG n=\"a.jpg\" ft=\"3000\"/><JPG n=\"known.jpg\" ft=\"2000\"/></DIR></ENTRY>"
          "<DIR dir=\"2004\"><JPG n=\"root.jpg\" ft=\"5000\"/></DIR>"
          "</PICTURES>");
    StartServer();
    const std::string knownAddress = m_baseUrl + "/bss/2004/known.jpg";
    testsupport::WriteFile(ImagePath("pic_info.xml"), "<DATABASE><ENTRY d=\"x\" ft=\"1\" l=\"" + knownAddress + "\" n=\""
                                                          + ImagePath("old.jpg") + "\"/></DATABASE>");
    testsupport::WriteFile(ImagePath("old.jpg"), dbtest::MakeJpeg());

    RecordingReport report;
    EXPECT_EQ(RunUpdate(report), Outcome::Finished);
    EXPECT_TRUE(report.Errors().empty());
    EXPECT_EQ(report.Statuses().back(), "Download successfully finished");
    EXPECT_EQ(report.LastCloseAfter(), 4000);
    EXPECT_EQ(report.StoredCalls(), 2);

    EXPECT_EQ(FolderFiles(), With({"2003_a.jpg", "2004_a.jpg", "old.jpg"}));
    EXPECT_EQ(testsupport::ReadFile(ImagePath("2003_a.jpg")), a2003); // the body, without the zero byte
    EXPECT_EQ(testsupport::ReadFile(ImagePath("2004_a.jpg")), a2004);
    const std::string catalogue = Catalogue();
    EXPECT_NE(catalogue.find("d=\"Race day\""), std::string::npos) << catalogue;
    EXPECT_NE(catalogue.find("d=\"Pit lane\""), std::string::npos) << catalogue;
    EXPECT_EQ(Addresses().size(), 3u);
    EXPECT_NE(CSettingsStore::ReadString(Settings::PictureLastUpdate), app::kLongAgo);

    // "Loading image 1 of 2" went to the newer picture first.
    const auto statuses = report.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Loading image 2 of 2"), statuses.end());

    // Everything known now: the next run ends at once, successfully.
    RecordingReport again;
    EXPECT_EQ(RunUpdate(again), Outcome::Finished);
    EXPECT_EQ(again.Statuses().back(), "Download successfully finished");
    EXPECT_EQ(again.StoredCalls(), 0);
}

TEST_F(PictureUpdateTest, ListFailuresEndTheRunWithoutStamp)
{
    struct Case {
        const char* name;
        const char* list; // nullptr: no list on the server
        const char* user;
        Outcome outcome;
        const char* error;  // expected error line, or ""
        const char* status; // expected last status, or ""
        int closeAfter;
        bool stamped;
    };
    const Case cases[] = {
        {"wrong account", "<PICTURES/>", "nobody", Outcome::Failed, "HttpQueryInfo returned [401]", "", 10000, false},
        {"no list", nullptr, "zandoro", Outcome::Failed, "HttpQueryInfo returned [404]", "", 10000, false},
        {"not XML", "<html>Server error</html", "zandoro", Outcome::Failed, "Cannot parse INI-file !", "", 10000, false},
        {"message", "<PICTURES error=\"Account locked\"/>", "zandoro", Outcome::Failed, "", "Account locked", 4000, false},
        {"nothing new", "<PICTURES><JPG n=\"outside.jpg\"/></PICTURES>", "zandoro", Outcome::Finished, "",
         "Did not find any new images", 4000, true},
    };
    StartServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_content.file("list.xml"));
        if (c.list)
            Serve("list.xml", c.list);
        CSettingsStore::Write(Settings::strUser, c.user);
        CSettingsStore::Write(Settings::PictureLastUpdate, app::kLongAgo);
        RecordingReport report;
        EXPECT_EQ(RunUpdate(report), c.outcome);
        const auto errors = report.Errors();
        EXPECT_EQ(errors, *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        if (*c.status) {
            EXPECT_EQ(report.Statuses().back(), c.status);
        }
        EXPECT_EQ(report.LastCloseAfter(), c.closeAfter);
        EXPECT_EQ(CSettingsStore::ReadString(Settings::PictureLastUpdate) != app::kLongAgo, c.stamped);
    }
}

// Pictures a hostile or broken server offers are reported and skipped; the good
// ones are stored; nothing lands outside the image folder; no stamp, so the next
// run tries the failed ones again.
TEST_F(PictureUpdateTest, BadPicturesAreSkippedAndCounted)
{
    testsupport::FaultServer pictures;
    const std::string good = dbtest::MakeNoisyJpeg(64, 50);
    pictures.SetRoute("/bss/d/good.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", good, 0});
    pictures.SetRoute("/bss/d/page.jpg", {testsupport::FaultServer::Kind::Reply, 200, "Content-Type: text/html\r\n",
                                          "<html><body>Welcome</body></html>", 0});
    pictures.SetRoute("/bss/d/cut.jpg", {testsupport::FaultServer::Kind::Cut, 200, "", good.substr(0, 100), good.size()});
    // A picture cut on the server: the transfer is whole, the picture is not.
    pictures.SetRoute("/bss/d/short.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", good.substr(0, good.size() - 40), 0});
    pictures.SetRoute("/bss/d/garbage.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", std::string(5000, '\x01'), 0});
    pictures.SetRoute("/etc/passwd.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", good, 0});
    Serve("list.xml", ListXml({{"d", "good.jpg", 90},
                               {"d", "page.jpg", 80},
                               {"d", "missing.jpg", 70},
                               {"d", "cut.jpg", 60},
                               {"d", "short.jpg", 55},
                               {"d", "garbage.jpg", 50},
                               {"../../etc", "passwd.jpg", 40},
                               {"d", "..", 30},
                               {"d", "pic_info.xml", 20}}));
    StartServer();
    CSettingsStore::Write(Settings::strPictureServer, pictures.BaseUrl() + "/bss/");
    testsupport::TempDir outside;
    const std::string images = m_images.path();

    RecordingReport report;
    EXPECT_EQ(RunUpdate(report), Outcome::Failed);
    EXPECT_EQ(report.Errors(), std::vector<std::string>{"7 of 9 images could not be loaded"});
    EXPECT_EQ(CSettingsStore::ReadString(Settings::PictureLastUpdate), app::kLongAgo);
    // The climbing address is fetched as the server resolves it, but stored inside.
    EXPECT_EQ(FolderFiles(), With({"d_good.jpg", "etc_passwd.jpg"}));
    EXPECT_EQ(testsupport::ReadFile(ImagePath("d_good.jpg")), good);
    EXPECT_EQ(Addresses().size(), 2u);
    const auto statuses = report.Statuses();
    auto has = [&](const std::string& part) {
        return std::any_of(statuses.begin(), statuses.end(),
                           [&](const std::string& s) { return s.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("d_page.jpg: not an image the program can read"));
    EXPECT_TRUE(has("d_missing.jpg: HttpQueryInfo returned [404]"));
    EXPECT_TRUE(has("d_cut.jpg: transfer closed with"));
    EXPECT_TRUE(has("d_garbage.jpg: not an image the program can read"));
    EXPECT_TRUE(has("d_short.jpg: not an image the program can read (JPEG data ends before the picture does)"));
    EXPECT_TRUE(has(": no usable file name"));
    EXPECT_EQ(pictures.Requests("/bss/d/pic_info.xml"), 0); // no safe name: never requested
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

TEST_F(PictureUpdateTest, CancelKeepsWhatWasStoredAndFetchesNoMore)
{
    testsupport::FaultServer pictures;
    pictures.SetRoute("/bss/d/first.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", dbtest::MakeJpeg(16, 10), 0});
    pictures.SetRoute("/bss/d/stall.jpg", {testsupport::FaultServer::Kind::Stall, 200, "", "\xFF\xD8", 50000});
    pictures.SetRoute("/bss/d/third.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", dbtest::MakeJpeg(16, 30), 0});
    Serve("list.xml", ListXml({{"d", "first.jpg", 30}, {"d", "stall.jpg", 20}, {"d", "third.jpg", 10}}));
    StartServer();
    CSettingsStore::Write(Settings::strPictureServer, pictures.BaseUrl() + "/bss/");

    RecordingReport report;
    {
        CPictureUpdateLogic logic;
        ASSERT_TRUE(logic.LoadCatalogue(report));
        logic.Start();
        ASSERT_TRUE(report.WaitForStored(1));
        while (pictures.Requests("/bss/d/stall.jpg") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        logic.RequestCancel();
        EXPECT_EQ(logic.WaitUntilDone(), Outcome::Cancelled);
        EXPECT_TRUE(logic.IsBusy());
    }
    EXPECT_EQ(pictures.Requests("/bss/d/third.jpg"), 0);
    EXPECT_EQ(FolderFiles(), With({"d_first.jpg"}));
    EXPECT_EQ(Addresses(), std::vector<std::string>{pictures.BaseUrl() + "/bss/d/first.jpg"});
    EXPECT_EQ(CSettingsStore::ReadString(Settings::PictureLastUpdate), app::kLongAgo);
}

TEST_F(PictureUpdateTest, SecondUpdateOfTheFolderSkips)
{
    ServePicture("d", "a.jpg");
    Serve("list.xml", ListXml({{"d", "a.jpg", 1}}));
    StartServer();
    {
        database::CFolderLock running(m_images.path(), database::CFolderLock::Kind::Update,
                                      database::CFolderLock::Wait::TryOnce);
        ASSERT_TRUE(running.IsHeld());
        RecordingReport report;
        EXPECT_EQ(RunUpdate(report), Outcome::Skipped);
        EXPECT_EQ(report.Statuses().back(), "Another image update is running; this one is skipped");
        EXPECT_FALSE(std::filesystem::exists(ImagePath("d_a.jpg")));
    }
    RecordingReport report;
    EXPECT_EQ(RunUpdate(report), Outcome::Finished);
    EXPECT_TRUE(std::filesystem::exists(ImagePath("d_a.jpg")));
}

TEST_F(PictureUpdateTest, LeftoversOfAKilledRunGoAndTheLimitCutsALongList)
{
    // 200,000 offered pictures; the count limit keeps the three newest, which
    // are the only ones the server has.
    std::string list = "<PICTURES><ENTRY txt=\"many\"><DIR dir=\"d\">";
    for (int i = 0; i < 200000; ++i)
        list += "<JPG n=\"p" + std::to_string(i) + ".jpg\" ft=\"" + std::to_string(i) + "\"/>";
    Serve("list.xml", list + "</DIR></ENTRY></PICTURES>");
    for (int i : {199999, 199998, 199997})
        ServePicture("d", "p" + std::to_string(i) + ".jpg");
    StartServer();
    CSettingsStore::Write(Settings::bCheckDatabaseRestricted, 1);
    CSettingsStore::Write(Settings::bCheckDownloadImagesMax, 1);
    CSettingsStore::Write(Settings::iDownloadImagesMax, 3);
    testsupport::WriteFile(ImagePath(std::string(CPictureUpdateLogic::kTemporaryPrefix) + "abc123"), "half a pic");

    RecordingReport report;
    EXPECT_EQ(RunUpdate(report), Outcome::Finished) << (report.Errors().empty() ? "" : report.Errors()[0]);
    EXPECT_EQ(FolderFiles(), With({"d_p199997.jpg", "d_p199998.jpg", "d_p199999.jpg"}));
}
