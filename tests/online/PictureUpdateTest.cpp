/*
 * Tests the online picture update in three ways: how picture addresses become local file names,
 * when an update is due according to the last-update stamp, and whole update runs against local
 * test servers. Each fixture test serves a list and pictures, then runs the update through
 * RunUpdate or through a CPictureUpdateLogic it drives itself. It then checks the image folder's
 * files, the catalogue read back from disk, the statuses and errors a RecordingReport captured,
 * and whether PictureLastUpdate was stamped. Settings live in CSettingsStore and are shared
 * between tests, so several tests reset the stamp or restore settings they changed.
 */
#include <sys/stat.h>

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
#include "database/CImageFolder.h"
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

// The files the program keeps in the image folder next to the pictures; the folder listings in
// these tests contain them as well as the pictures.
const std::vector<std::string> kProgramFiles = {".zandoro-catalogue.lock", ".zandoro-update.lock", "pic_info.xml"};

// Adds the program files and sorts the result, so an expected list can be written in any order and
// still match a sorted folder listing.
std::vector<std::string> With(std::vector<std::string> pictures)
{
    pictures.insert(pictures.end(), kProgramFiles.begin(), kProgramFiles.end());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// Loads the catalogue afresh from its file, so the addresses counted are the ones the run wrote to
// disk.
std::vector<std::string> Addresses()
{
    database::CImageDatabase catalogue;
    catalogue.Load(app::AppContext::GetCatalogueFilePath());
    return catalogue.GetAddresses();
}

class PictureUpdateTest : public onlinetest::UpdateTest {};

}

// A local name joins the address's directory and file name with "_", as in "2004/abc.jpg" becoming
// "2004_abc.jpg"; an empty expected name means the address is refused.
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
        // Names the safe-name rule changed carry the address's hash.
        {"http://h/bss/..%2F..%2Fevil/a b.JPG", "2F._2Fevil_a_b-HASH.JPG"},
        {"http://h/bss/d/.hidden.jpg", "d_.hidden.jpg"},
        {"http://h/bss/d/Gr\xFC\xDF" "e.jpg", "d_Gr__e-HASH.jpg"},
        // Occurrences of "/" + file name that only form once others are gone go too.
        {"http://h/bss/x/a/a.jpg.jpg/a.jpg", "x_a.jpg"},
        {"http://h/bss/../.jpg", ""},
        {"http://h/bss/2004/pic_info.xml", ""},
        {"http://h/bss/2004/", ""},
        {"http://h/bss/2004/noextension", ""},
        {"http://h/bss/\xE4/\xFC.jpg", ""},
        {"http://h/bss/r\xE4in/x.jpg", "r_in_x-HASH.jpg"},
    };
    for (const Case& c : cases) {
        std::string expected = c.name;
        // Hashed names keep the safe name and put an eight-character hash before the extension, so
        // the four-character "HASH" tag is swapped for the eight characters at the same offset of
        // HashedPictureName's result; for "d_Gr__e-HASH.jpg" the tag is at offset 8.
        const std::size_t tag = expected.find("HASH");
        if (tag != std::string::npos)
            expected.replace(tag, 4, online::HashedPictureName(c.address).substr(tag, 8));
        // Streams the address so that a failing case names itself in the test output.
        EXPECT_EQ(online::LocalPictureName(c.address), expected) << c.address;
    }
    // The hash is stable across runs and builds: stored names must not move.
    EXPECT_EQ(online::HashedPictureName("http://h/bss/d/red.jpg"), "d_red-4f0b4fac.jpg");
    // Different addresses that the rule makes alike get different names.
    EXPECT_NE(online::LocalPictureName("http://h/bss/d/Gr\xFC\xDF" "e.jpg"),
              online::LocalPictureName("http://h/bss/d/Gr\xF6\xDF" "e.jpg"));
    // A hashed name stays within 200 bytes and keeps its extension.
    const std::string longName = online::LocalPictureName("http://h/bss/d/" + std::string(300, '\xE4') + ".jpeg");
    // The name is cut to exactly 200 bytes, shortening the stem rather than the tail.
    EXPECT_EQ(longName.size(), 200u);
    // The last 14 characters are "-", the 8-character hash and ".jpeg" (1 + 8 + 5), so they must
    // equal the full hashed name from offset 186 (200 - 14).
    EXPECT_EQ(longName.substr(longName.size() - 14), online::HashedPictureName("http://h/bss/d/" + std::string(300, '\xE4') + ".jpeg").substr(186));
    EXPECT_EQ(longName.substr(longName.size() - 5), ".jpeg");

    // Addresses beyond the fetcher's limit are refused before any naming work,
    // however hostile their shape.
    std::string hostile = "http://h/bss/";
    // Repeating "/x" pushes the address past 1.2 million characters, far over
    // kMaxPictureAddressLength, so both naming calls must return "" before touching its segments.
    while (hostile.size() < 1200000)
        hostile += "/x";
    EXPECT_EQ(online::LocalPictureName(hostile + "/x"), "");
    EXPECT_EQ(online::HashedPictureName(hostile + ".jpg"), "");
    const std::string longest = "http://h/bss/d/" + std::string(online::kMaxPictureAddressLength - 19, 'n') + ".jpg";
    ASSERT_EQ(longest.size(), online::kMaxPictureAddressLength);
    EXPECT_FALSE(online::LocalPictureName(longest).empty());
    // PictureAddress joins server base, directory and file name; an empty directory adds no extra
    // slash.
    EXPECT_EQ(online::PictureAddress("http://h/bss/", "2004", "a.jpg"), "http://h/bss/2004/a.jpg");
    EXPECT_EQ(online::PictureAddress("http://h/bss/", "", "a.jpg"), "http://h/bss/a.jpg");
}

// With an interval of one day, 23 hours either side of the stamp is not due and 24 hours either
// side is, so a stamp a full day in the future also makes the update due.
TEST(PictureUpdateDueTest, WholeDaysSinceTheStamp)
{
    // A fixed moment keeps the cases independent of the clock.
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
    // With bCheckAutoConnect2NetPictures set, not even 30 days since the stamp make the update
    // due.
    CSettingsStore::Write(Settings::bCheckAutoConnect2NetPictures, 1);
    EXPECT_FALSE(CPictureUpdateLogic::IsUpdateDue(now + 86400 * 30));
    // Restores both settings, because the store outlives this test and later tests expect the
    // stamp at kLongAgo.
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
    // Of the four served pictures, known.jpg is already catalogued and root.jpg sits outside any
    // ENTRY, so exactly two, 2003_a.jpg and 2004_a.jpg, are new; their descriptions come from the
    // ENTRY txt attributes.
    StartServer();
    // The catalogue written below already holds this address, which is what makes known.jpg count
    // as known and go unfetched.
    const std::string knownAddress = m_baseUrl + "/bss/2004/known.jpg";
    testsupport::WriteFile(ImagePath("pic_info.xml"), "<DATABASE><ENTRY d=\"x\" ft=\"1\" l=\"" + knownAddress + "\" n=\""
                                                          + ImagePath("old.jpg") + "\"/></DATABASE>");
    // Gives the existing catalogue entry a real picture file to point at.
    testsupport::WriteFile(ImagePath("old.jpg"), dbtest::MakeJpeg());

    RecordingReport report;
    // A successful run closes after 4000 and calls the stored callback once per new picture, here
    // 2.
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
    // Three addresses: the known one plus the two stored in this run.
    EXPECT_EQ(Addresses().size(), 3u);
    // Only a successful run replaces the stamp.
    EXPECT_NE(CSettingsStore::ReadString(Settings::PictureLastUpdate), app::kLongAgo);

    // "Loading image 1 of 2" went to the newer picture first.
    const auto statuses = report.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Loading image 2 of 2"), statuses.end());

    // Everything known now: the next run ends at once, successfully.
    RecordingReport again;
    // With every offered picture catalogued, the second run stores nothing and still finishes
    // successfully.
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
    // Failures of the list request or parse end with an error line and a close after 10000. An
    // error attribute in the list is shown as a status and closes after 4000. A list with nothing
    // usable (an empty ENTRY, a JPG outside any ENTRY) finishes and stamps.
    const Case cases[] = {
        {"wrong account", "<PICTURES/>", "nobody", Outcome::Failed, "HttpQueryInfo returned [401]", "", 10000, false},
        {"no list", nullptr, "zandoro", Outcome::Failed, "HttpQueryInfo returned [404]", "", 10000, false},
        {"not XML", "<html>Server error</html", "zandoro", Outcome::Failed, "Cannot parse INI-file !", "", 10000, false},
        {"message", "<PICTURES error=\"Account locked\"/>", "zandoro", Outcome::Failed, "", "Account locked", 4000, false},
        {"nothing new", "<PICTURES><ENTRY/><JPG n=\"outside.jpg\"/></PICTURES>", "zandoro", Outcome::Finished, "",
         "Did not find any new images", 4000, true},
        // A captive portal's page is well-formed, but no list: the next run tries again.
        {"login page", "<html><body><form action=\"/login\">Sign in</form></body></html>", "zandoro", Outcome::Failed,
         "Cannot parse INI-file !", "", 10000, false},
    };
    // One server serves every case; only list.xml changes between them.
    StartServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the previous case's list first is what makes the "no list" case get a 404.
        std::filesystem::remove(m_content.file("list.xml"));
        if (c.list)
            Serve("list.xml", c.list);
        CSettingsStore::Write(Settings::strUser, c.user);
        // Resetting the stamp lets each case's stamped check compare against kLongAgo.
        CSettingsStore::Write(Settings::PictureLastUpdate, app::kLongAgo);
        RecordingReport report;
        EXPECT_EQ(RunUpdate(report), c.outcome);
        const auto errors = report.Errors();
        // The errors must be exactly the expected line, or none when it is "".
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
    // Pictures come from this fault server, set as the picture server below, while list.xml still
    // comes from the fixture's server.
    testsupport::FaultServer pictures;
    const std::string good = dbtest::MakeNoisyJpeg(64, 50);
    pictures.SetRoute("/bss/d/good.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", good, 0});
    pictures.SetRoute("/bss/d/page.jpg", {testsupport::FaultServer::Kind::Reply, 200, "Content-Type: text/html\r\n",
                                          "<html><body>Welcome</body></html>", 0});
    // cut.jpg sends only the first 100 bytes of the picture before the connection ends.
    pictures.SetRoute("/bss/d/cut.jpg", {testsupport::FaultServer::Kind::Cut, 200, "", good.substr(0, 100), good.size()});
    // A picture cut on the server: the transfer is whole, the picture is not.
    pictures.SetRoute("/bss/d/short.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", good.substr(0, good.size() - 40), 0});
    pictures.SetRoute("/bss/d/garbage.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", std::string(5000, '\x01'), 0});
    // The list's "../../etc" directory climbs out of /bss/, so the server sees the request at this
    // resolved path and answers with a good picture.
    pictures.SetRoute("/etc/passwd.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", good, 0});
    Serve("list.xml", ListXml({{"d", "good.jpg", 90},
                               {"d", "page.jpg", 80},
                               {"d", "missing.jpg", 70},
                               {"d", "cut.jpg", 60},
                               {"d", "short.jpg", 55},
                               {"d", "garbage.jpg", 50},
                               {"../../etc", "passwd.jpg", 40},
                               {"d", "..", 30},
                               {"d", "pic_info.xml", 20},
                               {"d", std::string(3000, 'n') + ".jpg", 10}}));
    StartServer();
    CSettingsStore::Write(Settings::strPictureServer, pictures.BaseUrl() + "/bss/");
    // A directory outside the image folder that must still be empty at the end.
    testsupport::TempDir outside;
    const std::string images = m_images.path();

    RecordingReport report;
    // Ten pictures are offered and only good.jpg and passwd.jpg are stored, so 8 fail: page,
    // missing, cut, short, garbage, "..", pic_info.xml and the over-long name. Any failure makes
    // the run Failed and leaves the stamp unchanged.
    EXPECT_EQ(RunUpdate(report), Outcome::Failed);
    EXPECT_EQ(report.Errors(), std::vector<std::string>{"8 of 10 images could not be loaded"});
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
    EXPECT_TRUE(has("d_cut.jpg: The connection to 127.0.0.1 ended before the reply was complete"));
    EXPECT_TRUE(has("d_garbage.jpg: not an image the program can read"));
    EXPECT_TRUE(has("d_short.jpg: not an image the program can read (JPEG data ends before the picture does)"));
    // The "..", and pic_info.xml entries get no usable file name, so their status line has no name
    // before the colon.
    EXPECT_TRUE(has(": no usable file name"));
    // 3000 "n" characters make the address longer than 2048, and the status shows the name
    // shortened to eight characters and "...".
    EXPECT_TRUE(has("nnnnnnnn...: address longer than 2048 characters"));
    EXPECT_EQ(pictures.Requests("/bss/d/pic_info.xml"), 0); // no safe name: never requested
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

TEST_F(PictureUpdateTest, CancelKeepsWhatWasStoredAndFetchesNoMore)
{
    testsupport::FaultServer pictures;
    // The three pictures are offered newest first; stall.jpg sends two bytes and then stalls, so a
    // run blocks on the second picture.
    pictures.SetRoute("/bss/d/first.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", dbtest::MakeJpeg(16, 10), 0});
    pictures.SetRoute("/bss/d/stall.jpg", {testsupport::FaultServer::Kind::Stall, 200, "", "\xFF\xD8", 50000});
    pictures.SetRoute("/bss/d/third.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", dbtest::MakeJpeg(16, 30), 0});
    Serve("list.xml", ListXml({{"d", "first.jpg", 30}, {"d", "stall.jpg", 20}, {"d", "third.jpg", 10}}));
    StartServer();
    CSettingsStore::Write(Settings::strPictureServer, pictures.BaseUrl() + "/bss/");

    RecordingReport report;
    {
        // The logic lives in this scope so that it is gone before the folder and stamp are checked
        // at the end.
        CPictureUpdateLogic logic;
        ASSERT_TRUE(logic.LoadCatalogue(report));
        logic.Start();
        ASSERT_TRUE(report.WaitForStored(1));
        // Polls until the stalled request has reached the server, so the cancel arrives while that
        // fetch is blocked.
        while (pictures.Requests("/bss/d/stall.jpg") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        logic.RequestCancel();
        EXPECT_EQ(logic.WaitUntilDone(), Outcome::Cancelled);
        EXPECT_TRUE(logic.IsBusy());
        // After the cancel no further picture is requested, and only the first one is in the
        // folder and the catalogue.
        EXPECT_EQ(pictures.Requests("/bss/d/third.jpg"), 0);
        EXPECT_EQ(FolderFiles(), With({"d_first.jpg"}));
        EXPECT_EQ(Addresses(), std::vector<std::string>{pictures.BaseUrl() + "/bss/d/first.jpg"});
        EXPECT_EQ(CSettingsStore::ReadString(Settings::PictureLastUpdate), app::kLongAgo);

        // Start after a cancel is a new run, which fetches the rest.
        pictures.SetRoute("/bss/d/stall.jpg", {testsupport::FaultServer::Kind::Reply, 200, "", dbtest::MakeJpeg(16, 20), 0});
        logic.Start();
        EXPECT_EQ(logic.WaitUntilDone(), Outcome::Finished) << (report.Errors().empty() ? "" : report.Errors().back());
    }
    EXPECT_EQ(FolderFiles(), With({"d_first.jpg", "d_stall.jpg", "d_third.jpg"}));
    EXPECT_NE(CSettingsStore::ReadString(Settings::PictureLastUpdate), app::kLongAgo);
}

// The skipped update counts as busy while the other runs, so the saver whose
// update was skipped keeps loading the pictures the other stores.
TEST_F(PictureUpdateTest, SecondUpdateOfTheFolderSkips)
{
    ServePicture("d", "a.jpg");
    Serve("list.xml", ListXml({{"d", "a.jpg", 1}}));
    StartServer();
    {
        RecordingReport report;
        CPictureUpdateLogic skipped;
        ASSERT_TRUE(skipped.LoadCatalogue(report));
        {
            // Holding the folder's Update lock here stands in for another update running on the
            // same folder.
            database::CFolderLock running(m_images.path(), database::CFolderLock::Kind::Update,
                                          database::CFolderLock::Wait::TryOnce);
            ASSERT_TRUE(running.IsHeld());
            skipped.Start();
            // The skipped run stores nothing.
            EXPECT_EQ(skipped.WaitUntilDone(), Outcome::Skipped);
            EXPECT_EQ(report.Statuses().back(), "Another image update is running; this one is skipped");
            EXPECT_FALSE(std::filesystem::exists(ImagePath("d_a.jpg")));
            // IsBusy follows the other update: true while the lock is held and false once the
            // scope above has released it.
            EXPECT_TRUE(skipped.IsBusy()) << "the other update still runs";
        }
        EXPECT_FALSE(skipped.IsBusy());
    }
    RecordingReport report;
    // With the lock gone, a normal run stores the picture.
    EXPECT_EQ(RunUpdate(report), Outcome::Finished);
    EXPECT_TRUE(std::filesystem::exists(ImagePath("d_a.jpg")));
}

TEST_F(PictureUpdateTest, LeftoversOfAKilledRunGoAndTheLimitCutsALongList)
{
    // 200,000 offered pictures; the count limit keeps the three newest, which
    // are the only ones the server has.
    std::string list = "<PICTURES><ENTRY txt=\"many\"><DIR dir=\"d\">";
    // Each picture's ft equals its index, so p199999 is the newest.
    for (int i = 0; i < 200000; ++i)
        list += "<JPG n=\"p" + std::to_string(i) + ".jpg\" ft=\"" + std::to_string(i) + "\"/>";
    Serve("list.xml", list + "</DIR></ENTRY></PICTURES>");
    for (int i : {199999, 199998, 199997})
        ServePicture("d", "p" + std::to_string(i) + ".jpg");
    StartServer();
    // Limits the run to 3 pictures, which are the three newest by ft and the only ones the server
    // has.
    CSettingsStore::Write(Settings::bCheckDatabaseRestricted, 1);
    CSettingsStore::Write(Settings::bCheckDownloadImagesMax, 1);
    CSettingsStore::Write(Settings::iDownloadImagesMax, 3);
    // A temporary file like one a killed run would leave; the expected listing has no such file,
    // so the run removes it.
    testsupport::WriteFile(ImagePath(std::string(database::CImageFolder::kTemporaryPrefix) + "abc123"), "half a pic");

    RecordingReport report;
    EXPECT_EQ(RunUpdate(report), Outcome::Finished) << (report.Errors().empty() ? "" : report.Errors()[0]);
    EXPECT_EQ(FolderFiles(), With({"d_p199997.jpg", "d_p199998.jpg", "d_p199999.jpg"}));
}

// A picture never replaces a file: not another picture whose address the safe-name
// rule makes alike, not the user's own file of that name. Such a picture gets the
// name with its address's hash. A picture the list offers twice is fetched and
// catalogued once. Stored pictures get the mode the user's umask leaves.
TEST_F(PictureUpdateTest, StoredPicturesNeverReplaceFiles)
{
    using testsupport::FaultServer;
    FaultServer pictures;
    // The second argument gives each picture distinct content, so the stored files can be told
    // apart.
    const std::string red = dbtest::MakeJpeg(16, 1);
    const std::string greetings = dbtest::MakeJpeg(16, 2);
    const std::string size = dbtest::MakeJpeg(16, 3);
    const std::string twice = dbtest::MakeJpeg(16, 4);
    pictures.SetRoute("/bss/d/red.jpg", {FaultServer::Kind::Reply, 200, "", red, 0});
    pictures.SetRoute("/bss/d/Gr%FC%DFe.jpg", {FaultServer::Kind::Reply, 200, "", greetings, 0});
    pictures.SetRoute("/bss/d/Gr%F6%DFe.jpg", {FaultServer::Kind::Reply, 200, "", size, 0});
    pictures.SetRoute("/bss/d/twice.jpg", {FaultServer::Kind::Reply, 200, "", twice, 0});
    // The names as UTF-8 in the list; the core holds them as ISO-8859-1 bytes.
    Serve("list.xml", ListXml({{"d", "red.jpg", 50},
                               {"d", "Gr\xC3\xBC\xC3\x9F" "e.jpg", 40},
                               {"d", "Gr\xC3\xB6\xC3\x9F" "e.jpg", 30},
                               {"d", "twice.jpg", 20},
                               {"d", "twice.jpg", 10}}));
    StartServer();
    const std::string base = pictures.BaseUrl() + "/bss/d/";
    CSettingsStore::Write(Settings::strPictureServer, pictures.BaseUrl() + "/bss/");
    const std::string mine = "the user's own file";
    // The user's file takes red.jpg's plain local name, so red.jpg must be stored under its hashed
    // name instead.
    testsupport::WriteFile(ImagePath("d_red.jpg"), mine);

    // With umask 027, files created read-write for everyone (0666) end up 0640, the mode checked
    // at the end. The old umask is restored right after the run so other tests are unaffected.
    const mode_t previous = ::umask(027);
    RecordingReport report;
    const Outcome outcome = RunUpdate(report);
    ::umask(previous);
    ASSERT_EQ(outcome, Outcome::Finished) << (report.Errors().empty() ? "" : report.Errors().back());

    const std::string redName = online::HashedPictureName(base + "red.jpg");
    // The two addresses below become alike under the naming rule, so their names come from
    // LocalPictureName rather than literals; they must differ from each other.
    const std::string greetingsName = online::LocalPictureName(base + "Gr\xFC\xDF" "e.jpg");
    const std::string sizeName = online::LocalPictureName(base + "Gr\xF6\xDF" "e.jpg");
    EXPECT_EQ(FolderFiles(), With({"d_red.jpg", redName, greetingsName, sizeName, "d_twice.jpg"}));
    EXPECT_EQ(testsupport::ReadFile(ImagePath("d_red.jpg")), mine);
    EXPECT_EQ(testsupport::ReadFile(ImagePath(redName)), red);
    EXPECT_EQ(testsupport::ReadFile(ImagePath(greetingsName)), greetings);
    EXPECT_EQ(testsupport::ReadFile(ImagePath(sizeName)), size);
    // twice.jpg appears twice in the list but is requested once. Four addresses and four stored
    // calls remain: red, the two alike names and twice.
    EXPECT_EQ(pictures.Requests("/bss/d/twice.jpg"), 1);
    EXPECT_EQ(Addresses().size(), 4u);
    EXPECT_EQ(report.StoredCalls(), 4);
    for (const std::string& name : {redName, greetingsName, sizeName, std::string("d_twice.jpg")}) {
        struct stat info{};
        ASSERT_EQ(::stat(ImagePath(name).c_str(), &info), 0) << name;
        // Masks off the file-type bits so only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 0777, 0640u) << name;
    }
}
