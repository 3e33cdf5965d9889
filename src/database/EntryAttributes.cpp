/*
 * Reads a numeric attribute through util::ParseLong when present, otherwise returns the caller's
 * fallback.
 */
#include "database/EntryAttributes.h"

#include <optional>

#include "util/Conversions.h"

namespace database {

long ReadNumber(const util::xml::XML2_Element& element, const std::string& name, long missing)
{
    const std::optional<std::string> text = element.findAttribute(name);
    return text ? util::ParseLong(*text) : missing;
}

}
