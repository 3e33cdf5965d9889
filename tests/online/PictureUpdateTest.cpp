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
