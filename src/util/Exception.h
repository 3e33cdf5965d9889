#pragma once

#include <stdexcept>
#include <string>

namespace util {

// Root of the utility library's exceptions: a message (what()) and a type name.
// Thrown by value, caught by reference.
class Exception : public std::runtime_error {
public:
    Exception(std::string typeName, const std::string& message);
    ~Exception() override;

    const std::string& typeName() const { return m_typeName; }
    // The type name, ": " and the message; never fails.
    virtual std::string description() const;

private:
    std::string m_typeName;
};

namespace io {

class IOException : public Exception {
public:
    explicit IOException(const std::string& message);

protected:
    IOException(std::string typeName, const std::string& message);
};

// The message is the path of the file that could not be opened.
class FileNotFoundException : public IOException {
public:
    explicit FileNotFoundException(const std::string& path);
};

}

using io::FileNotFoundException;
using io::IOException;

}
