#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/CPictureUpdateLogic.h"
#include "online/IUpdateReport.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"

namespace onlinetest {

// Records what a picture update reports, from whichever thread it reports.
class RecordingReport : public online::IUpdateReport {
public:
    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void SetProgress(int position, int count) override;
    void CloseAfter(int milliseconds) override;
    bool IsTerminating() const override { return false; }
    void PictureStored() override;

    std::vector<std::string> Statuses() const;
    std::vector<std::string> Errors() const;
    int LastCloseAfter() const;
    int StoredCalls() const;
    // Waits until PictureStored was called `count` times.
    bool WaitForStored(int count);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_statuses;
    std::vector<std::string> m_errors;
    int m_closeAfter = -1;
    int m_stored = 0;
};

// A picture offered by a test list: its folder, name, time and description.
struct OfferedPicture {
    std::string dir;
    std::string name;
    long long ft;
    std::string txt = "a picture";
};

// The list text offering `pictures`, each in an ENTRY of its own, the JPG inside
// a DIR element that carries the folder.
std::string ListXml(const std::vector<OfferedPicture>& pictures, const std::string& rootAttributes = "");

// An image folder that is the program's image folder, a content folder for the
// reference server, fresh settings.
class UpdateTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `bytes` as content file `relative` (folders made on the way).
    void Serve(const std::string& relative, const std::string& bytes);
    // A real JPEG served as bss/<dir>/<name>; returns its bytes. `noisy`: a picture
    // of about side * side bytes instead of a small plain one.
    std::string ServePicture(const std::string& dir, const std::string& name, int side = 16, bool noisy = false);
    // Starts the reference server over the content folder and points the settings at it.
    void StartServer(const std::string& rate = "");
    // Runs one whole update with `report`; returns how it ended.
    online::CPictureUpdateLogic::Outcome RunUpdate(RecordingReport& report);

    std::string ImagePath(const std::string& name) const { return m_images.file(name); }
    std::string Catalogue() const;
    // The names of the folder's files, sorted.
    std::vector<std::string> FolderFiles() const;

    testsupport::TempDir m_images;
    testsupport::TempDir m_content;
    std::unique_ptr<testsupport::ContentServer> m_server;
    std::string m_baseUrl;
};

}
