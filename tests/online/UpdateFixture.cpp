/*
 * Implements the shared picture-update fixture. RecordingReport keeps every status, error, close
 * delay and stored-picture count under one mutex, so an update can report from any thread while
 * the test reads copies. PictureStored also wakes WaitForStored, which lets a test block until a
 * given number of pictures are in. ListXml writes the picture list a content server offers.
 * UpdateTest fills a content folder, starts a local server over it, and runs CPictureUpdateLogic
 * to the end against an image folder set as the database folder.
 */
#include "UpdateFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/DatabaseFixture.h"

namespace onlinetest {

void RecordingReport::SetStatus(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_statuses.push_back(text);
}

void RecordingReport::ShowError(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_errors.push_back(text);
}

// Progress is not recorded.
void RecordingReport::SetProgress(int, int) {}

void RecordingReport::CloseAfter(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_closeAfter = milliseconds;
}

void RecordingReport::PictureStored()
{
    std::lock_guard lock(m_mutex);
    ++m_stored;
    m_changed.notify_all();
}

std::vector<std::string> RecordingReport::Statuses() const
{
    std::lock_guard lock(m_mutex);
    return m_statuses;
}

std::vector<std::string> RecordingReport::Errors() const
{
    std::lock_guard lock(m_mutex);
    return m_errors;
}

int RecordingReport::LastCloseAfter() const
{
    std::lock_guard lock(m_mutex);
    return m_closeAfter;
}

int RecordingReport::StoredCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_stored;
}

bool RecordingReport::WaitForStored(int count)
{
    std::unique_lock lock(m_mutex);
    // The count is checked under the lock before sleeping, so calls made before the wait still
    // count. The result is false if 60 seconds pass first.
    return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_stored >= count; });
}

std::string ListXml(const std::vector<OfferedPicture>& pictures, const std::string& rootAttributes)
{
    std::string xml = "<?xml version=\"1.0\"?><PICTURES" + rootAttributes + ">";
    for (const OfferedPicture& p : pictures) {
        // Attribute values go in as given, with no escaping, so callers must pass text that is
        // valid inside double quotes. Every JPG gets f="100".
        xml += "<ENTRY txt=\"" + p.txt + "\"><DIR dir=\"" + p.dir + "\"><JPG n=\"" + p.name + "\" ft=\""
               + std::to_string(p.ft) + "\" f=\"100\"/></DIR></ENTRY>";
    }
    return xml + "</PICTURES>";
}

void UpdateTest::SetUp()
{
    app::AppContext::SetDatabaseFolderPath(m_images.path());
    // The picture update stamp is set to kLongAgo before each test.
    app::CSettingsStore::Write(app::Settings::PictureLastUpdate, app::kLongAgo);
}

void UpdateTest::TearDown()
{
    m_server.reset();
    app::CSettingsStore::Write(app::Settings::strUser, "zandoro");
    app::CSettingsStore::Write(app::Settings::bCheckDatabaseRestricted, 0);
    app::CSettingsStore::Write(app::Settings::bCheckDownloadImagesMax, 0);
}

void UpdateTest::Serve(const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path path = m_content.file(relative);
    std::filesystem::create_directories(path.parent_path());
    testsupport::WriteFile(path.string(), bytes);
}

std::string UpdateTest::ServePicture(const std::string& dir, const std::string& name, int side, bool noisy)
{
    // Seeds from the hash of dir/name, so within one run the same picture gets the same bytes. The
    // plain form keeps only the low 8 bits, which gives 256 possible seeds.
    const auto seed = static_cast<unsigned>(std::hash<std::string>()(dir + "/" + name));
    const std::string bytes = noisy ? dbtest::MakeNoisyJpeg(side, seed)
                                    : dbtest::MakeJpeg(side, static_cast<unsigned char>(seed));
    Serve("bss/" + dir + "/" + name, bytes);
    return bytes;
}

void UpdateTest::StartServer(const std::string& rate)
{
    m_server = std::make_unique<testsupport::ContentServer>(m_content.path(), rate);
    m_server->ConfigureSettings();
    m_baseUrl = m_server->BaseUrl();
}

online::CPictureUpdateLogic::Outcome UpdateTest::RunUpdate(RecordingReport& report)
{
    online::CPictureUpdateLogic logic;
    // LoadCatalogue must succeed before Start. WaitUntilDone blocks until the update ends and
    // gives its outcome.
    EXPECT_TRUE(logic.LoadCatalogue(report));
    logic.Start();
    return logic.WaitUntilDone();
}

std::string UpdateTest::Catalogue() const
{
    return testsupport::ReadFile(m_images.file("pic_info.xml"));
}

std::vector<std::string> UpdateTest::FolderFiles() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_images.path()))
        names.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified, so the names are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
}

}
