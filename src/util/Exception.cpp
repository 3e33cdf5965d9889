/*
 * Each exception class passes its fixed type name up to Exception, which keeps it beside the
 * runtime_error message; description joins both, as "util.io.FileNotFoundException: /tmp/x".
 */
#include "util/Exception.h"

#include <utility>

namespace util {

Exception::Exception(std::string typeName, const std::string& message)
    : std::runtime_error(message), m_typeName(std::move(typeName))
{
}

Exception::~Exception() = default;

std::string Exception::description() const
{
    return m_typeName + ": " + what();
}

namespace io {

IOException::IOException(const std::string& message)
    : Exception("util.io.IOException", message)
{
}

IOException::IOException(std::string typeName, const std::string& message)
    : Exception(std::move(typeName), message)
{
}

FileNotFoundException::FileNotFoundException(const std::string& path)
    : IOException("util.io.FileNotFoundException", path)
{
}

}
}
