/*
 * Reads a parsed picture list. OfferedElements collects the offered JPG elements under each ENTRY.
 * PublicationTime reads the "ft" time of one of them. IsPictureList tells a list apart from other
 * well-formed pages.
 */
#include "online/OfferedList.h"

#include <optional>
#include <string>

#include "util/Conversions.h"

namespace online {

using util::xml::XML2_Element;

std::vector<const XML2_Element*> OfferedElements(const XML2_Element& root)
{
    std::vector<const XML2_Element*> offered;
    std::vector<const XML2_Element*> stack;
    for (int i = 0; i < root.getChildCount(); ++i) {
        const XML2_Element* entry = root.getChild(i);
        // Only direct children of the root named ENTRY are searched; anything else at that level
        // is skipped.
        if (entry->getName() != "ENTRY")
            continue;
        stack.assign(1, entry);
        while (!stack.empty()) {
            const XML2_Element* element = stack.back();
            stack.pop_back();
            // The ENTRY itself is never collected. A JPG nested inside another JPG is collected
            // too.
            if (element != entry && element->getName() == "JPG")
                offered.push_back(element);
            // Children are pushed last to first, so the one popped next is the first child, which
            // keeps document order.
            for (int c = element->getChildCount() - 1; c >= 0; --c)
                stack.push_back(element->getChild(c));
        }
    }
    return offered;
}

long long PublicationTime(const XML2_Element& element)
{
    const std::optional<std::string> ft = element.findAttribute("ft");
    return ft ? util::ParseLong(*ft) : 0;
}

bool IsPictureList(const XML2_Element& root)
{
    // An error attribute alone makes a list, even one with no ENTRY.
    return root.findAttribute("error").has_value() || root.findChild("ENTRY") != nullptr;
}

}
