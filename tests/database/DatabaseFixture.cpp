/*
 * Builds the test data for the database tests: greyscale JPEG bytes encoded in memory with
 * libjpeg, and catalogue XML text from EntrySpec lists. DatabaseTest points the program's database
 * folder at its temporary folder, installs RecordingServices and asserts that the fresh folder can
 * be claimed. Its helpers then write pictures and catalogues there. The settings file is removed
 * both before and after each test, so settings one test writes never reach the next.
 */
#include "DatabaseFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "database/CImageFolder.h"

namespace dbtest {

namespace {

// A greyscale JPEG picture `side` pixels square whose rows `fill` paints.
std::string EncodeJpeg(int side, const std::function<void(std::vector<unsigned char>& row, int y)>& fill)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates this buffer and sets size as compression writes. The bytes are
    // copied into a string and the buffer is released with std::free after jpeg_destroy_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(side);
    info.image_height = static_cast<JDIMENSION>(side);
    // Components and colour space are set before jpeg_set_defaults, which picks its defaults from
    // in_color_space.
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(side));
    // One row buffer is reused: fill repaints it for each scanline y = 0..side-1 before it is
    // written.
    while (info.next_scanline < info.image_height) {
        fill(row, static_cast<int>(info.next_scanline));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}

std::string MakeJpeg(int side, unsigned char shade)
{
    return EncodeJpeg(side, [shade](std::vector<unsigned char>& row, int) { std::fill(row.begin(), row.end(), shade); });
}

std::string MakeNoisyJpeg(int side, unsigned seed)
{
    // The state is captured by reference, so the sequence runs on across rows. Each pixel takes
    // the top 8 bits of a linear congruential step, so the same seed gives the same picture.
    unsigned state = seed * 2654435761u + 1;
    return EncodeJpeg(side, [&state](std::vector<unsigned char>& row, int) {
        for (unsigned char& pixel : row) {
            state = state * 1103515245u + 12345u;
            pixel = static_cast<unsigned char>(state >> 24);
        }
    });
}

std::string CatalogueXml(const std::vector<EntrySpec>& entries)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    // An empty list gives a self-closing root, the form the program saves for an empty catalogue.
    if (entries.empty())
        return xml + "<DATABASE/>";
    xml += "<DATABASE>";
    for (const EntrySpec& entry : entries) {
        xml += "<ENTRY";
        const std::pair<const char*, const std::optional<std::string>*> attributes[] = {
            {"d", &entry.d}, {"f", &entry.f}, {"ft", &entry.ft}, {"l", &entry.l}, {"n", &entry.n}};
        for (const auto& [name, value] : attributes) {
            // Only present attributes are written, in the fixed order d, f, ft, l, n. Values go in
            // unescaped, so a test passes text that is already escaped.
            if (*value)
                xml += std::string(" ") + name + "=\"" + **value + "\"";
        }
        xml += "/>";
    }
    return xml + "</DATABASE>";
}

void DatabaseTest::SetUp()
{
    std::remove(app::CSettingsStore::GetSettingsFilePath().c_str());
    app::AppContext::SetDatabaseFolderPath(Folder());
    app::AppContext::SetServices(&m_services);
    // Fresh and empty, so the program may call it its own and clean up in it.
    ASSERT_TRUE(database::CImageFolder(Folder()).ClaimIfFreeOfPictures());
}

void DatabaseTest::TearDown()
{
    // Cleared before m_services is destroyed, so the context keeps no pointer to it.
    app::AppContext::SetServices(nullptr);
    std::remove(app::CSettingsStore::GetSettingsFilePath().c_str());
}

std::string DatabaseTest::AddPicture(const std::string& name, int side)
{
    const std::string path = Path(name);
    testsupport::WriteFile(path, MakeJpeg(side));
    return path;
}

EntrySpec DatabaseTest::Entry(const std::string& name, long ft, bool withFile)
{
    EntrySpec entry;
    // With withFile false no picture is written and f is fixed at 1000; otherwise f is the real
    // byte count of the encoded JPEG.
    const std::string path = withFile ? AddPicture(name) : Path(name);
    entry.f = std::to_string(withFile ? testsupport::ReadFile(path).size() : 1000);
    entry.ft = std::to_string(ft);
    entry.l = "http://pictures.test/bss/" + name;
    entry.n = path;
    return entry;
}

void DatabaseTest::WriteCatalogue(const std::vector<EntrySpec>& entries)
{
    testsupport::WriteFile(CataloguePath(), CatalogueXml(entries));
}

std::string DatabaseTest::ReadCatalogue() const
{
    return testsupport::ReadFile(CataloguePath());
}

bool DatabaseTest::Exists(const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so a link counts as existing even when its target is gone.
    return lstat(path.c_str(), &info) == 0;
}

void DatabaseTest::SetImagesSetting(const std::string& key, int value)
{
    app::CSettingsStore::WriteProfileInt("CPropertyPageImages", key, value);
}

}
