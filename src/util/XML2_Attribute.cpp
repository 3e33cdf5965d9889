/*
 * Builds an attribute node of kind kAttribute; the destructor needs no work of its own.
 */
#include "util/XML2_Attribute.h"

#include <utility>

namespace util::xml {

XML2_Attribute::XML2_Attribute(std::string name, std::string value)
    : XML2_Node(kAttribute, std::move(name)), m_value(std::move(value))
{
}

XML2_Attribute::~XML2_Attribute() = default;

}
