/*
 * Ties an XML2_Writer to a file that is opened, and emptied, when the writer is made.
 */
#include "util/XML2_FileWriter.h"

namespace util::xml {

XML2_FileWriter::XML2_FileWriter(const std::string& path)
    : XML2_Writer(nullptr), m_path(path), m_file(path, std::ios::binary | std::ios::out | std::ios::trunc)
{
    // The base is built before m_file exists, so it starts with no stream and is given the file
    // here.
    setStream(&m_file);
}

XML2_FileWriter::~XML2_FileWriter() = default;

std::string XML2_FileWriter::failureMessage() const
{
    return "Could not write to file " + m_path;
}

}
