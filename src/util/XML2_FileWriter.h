#pragma once

#include <fstream>
#include <string>

#include "util/XML2_Writer.h"

namespace util::xml {

// An XML2_Writer on the file at `path`, created or emptied when the writer is
// made, closed when it goes. A file that cannot be created or written makes
// writeDocument throw IOException "Could not write to file <path>", so a caller
// never takes a half-written file for a saved one.
class XML2_FileWriter : public XML2_Writer {
public:
    explicit XML2_FileWriter(const std::string& path);
    ~XML2_FileWriter() override;

protected:
    std::string failureMessage() const override;

private:
    std::string m_path;
    std::ofstream m_file;
};

}
