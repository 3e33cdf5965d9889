/*
 * Gives each TempDir a numbered folder under TestRoot, created in the constructor and removed
 * recursively in the destructor with errors ignored. Also supplies whole-file read and write
 * helpers and a lookup of source-tree paths.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {
int g_counter = 0;
}

TempDir::TempDir()
{
    // The counter keeps names unique within the process. TestRoot must already be set by main
    // before any TempDir is made.
    m_path = TestRoot() + "/tmp" + std::to_string(++g_counter);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::file(const std::string& name) const
{
    return m_path + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("ZANDORO_SOURCE_DIR");
    // Without the variable, paths are taken relative to the current folder.
    return std::string(root ? root : ".") + "/" + relative;
}

}
