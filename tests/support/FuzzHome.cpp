#include "FuzzHome.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {

// Owns the folder: made on first use, removed with everything in it when the
// process ends normally.
struct PrivateFolder {
    PrivateFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandoro-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    std::string path;
};

}

const std::string& FuzzHome()
{
    static const PrivateFolder folder;
    return folder.path;
}

}
