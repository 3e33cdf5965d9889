#pragma once

#include <string>

#include "util/Exception.h"

namespace util::xml {

// A failure of the XML model: malformed input or a missing attribute. `element`
// is empty when thrown; a caller that knows the element (usually its getPath())
// fills it in before rethrowing.
class XML2_Exception : public Exception {
public:
    explicit XML2_Exception(const std::string& message, std::string element = {});
    ~XML2_Exception() override;

    const std::string& getElement() const { return m_element; }
    void setElement(const std::string& element) { m_element = element; }

    // The message, " in element: " and the element.
    std::string description() const override;

private:
    std::string m_element;
};

}

namespace util {
using xml::XML2_Exception;
}
