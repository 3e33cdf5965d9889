/*
 * Builds the XML exception with its own type name for the Exception base and keeps whatever
 * element text it is given.
 */
#include "util/XML2_Exception.h"

#include <utility>

namespace util::xml {

XML2_Exception::XML2_Exception(const std::string& message, std::string element)
    : Exception("util.xml.XML2_Exception", message), m_element(std::move(element))
{
}

XML2_Exception::~XML2_Exception() = default;

std::string XML2_Exception::description() const
{
    // With no element set, the text ends in " in element: ".
    return std::string(what()) + " in element: " + m_element;
}

}
