#pragma once

#include <string>

namespace testsupport {

// A fresh folder below the test process's private temporary root, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string m_path;
};

// Writes `bytes` to `path`, replacing the file.
void WriteFile(const std::string& path, const std::string& bytes);
// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);
// The process's private temporary root (HOME of the tests).
const std::string& TestRoot();
// A file of the source tree, e.g. SourcePath("resources/resources.txt").
std::string SourcePath(const std::string& relative);

}
