#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/IAppServices.h"
#include "support/TempDir.h"

namespace dbtest {

// A small but real JPEG picture (libjpeg-encoded), `side` pixels square.
std::string MakeJpeg(int side = 8, unsigned char shade = 128);
// A JPEG picture of noise, `side` pixels square: about side * side bytes, as
// photographs are large for their size.
std::string MakeNoisyJpeg(int side, unsigned seed);

// One catalogue entry as a test writes it; a missing attribute stays out.
struct EntrySpec {
    std::optional<std::string> d = std::string("a picture");
    std::optional<std::string> f;
    std::optional<std::string> ft;
    std::optional<std::string> l;
    std::optional<std::string> n;
};

// The catalogue file text for `entries`, attributes in name order, as the
// program's writer puts them.
std::string CatalogueXml(const std::vector<EntrySpec>& entries);

// Records message boxes and quit requests of the core.
class RecordingServices : public app::IAppServices {
public:
    void ShowMessage(const std::string& text, app::MessageIcon) override { messages.push_back(text); }
    void RequestQuit(int exitCode) override { quitCodes.push_back(exitCode); }

    std::vector<std::string> messages;
    std::vector<int> quitCodes;
};

// A fresh image folder that is also the program's image folder and its own
// folder (it holds the own-folder mark), fresh settings and recorded message
// boxes. Pictures are real JPEG files.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& Folder() const { return m_folder.path(); }
    std::string Path(const std::string& name) const { return m_folder.file(name); }
    std::string CataloguePath() const { return Path("pic_info.xml"); }
    // Writes a JPEG picture `name` into the image folder; returns its path.
    std::string AddPicture(const std::string& name, int side = 8);
    // An entry for picture `name` (written to the folder unless `withFile` is
    // false) published at `ft`, with its real size.
    EntrySpec Entry(const std::string& name, long ft, bool withFile = true);
    void WriteCatalogue(const std::vector<EntrySpec>& entries);
    std::string ReadCatalogue() const;
    static bool Exists(const std::string& path);
    // Sets a setting of section CPropertyPageImages.
    static void SetImagesSetting(const std::string& key, int value);

    RecordingServices m_services;

private:
    testsupport::TempDir m_folder;
};

}
