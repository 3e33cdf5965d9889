#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "util/XML2_Attribute.h"
#include "util/XML2_Node.h"

namespace util::xml {

// An element of an XML tree: a name, a text, attributes ordered by the byte order
// of their names (at most one per name) and an ordered list of children. The
// element owns its attributes and children; destroying it destroys the subtree
// without recursion, so even a very deep tree is safe to drop. Not thread-safe.
class XML2_Element : public XML2_Node {
public:
    explicit XML2_Element(std::string name);
    ~XML2_Element() override;

    // All character data that stood directly inside the element, in document order.
    const std::string& getText() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    void appendText(const std::string& text) { m_text += text; }

    // The value of the attribute named exactly `name`, or nothing.
    std::optional<std::string> findAttribute(const std::string& name) const;
    // The value of the attribute named `name`. Throws XML2_Exception "Attribute not
    // found: [name]" (element left empty) when there is none. The reference lives
    // until the attribute is replaced or the element destroyed.
    const std::string& getAttribute(const std::string& name) const;
    // Stores the value under `name`, replacing an attribute of the same name.
    void setAttribute(const std::string& name, const std::string& value);
    void setAttribute(const std::string& name, const char* value);
    // The number in decimal, with a leading minus sign when negative.
    void setAttribute(const std::string& name, int value);
    void setAttribute(const std::string& name, long value);
    int getAttributeCount() const;
    // The i-th attribute in name order; nullptr when i is negative or not below the
    // count. Owned by this element. Costs i steps: a loop over all attributes
    // walks attributes() instead, or an element of many attributes takes time
    // growing with the square of their number.
    const XML2_Attribute* getAttributeAt(int i) const;
    // Every attribute in name order, as `const XML2_Attribute&`, in one pass. The
    // view is valid until an attribute is set or the element is destroyed.
    auto attributes() const
    {
        return m_attributes | std::views::values |
               std::views::transform([](const std::unique_ptr<XML2_Attribute>& attribute) -> const XML2_Attribute& {
                   return *attribute;
               });
    }

    // Appends `child`, takes ownership and becomes its parent. Returns the child.
    XML2_Element* addChild(std::unique_ptr<XML2_Element> child);
    int getChildCount() const;
    // The i-th child for 0 <= i < count and nullptr for i > count. A negative i, or
    // i equal to the count, throws std::invalid_argument.
    XML2_Element* getChild(int i);
    const XML2_Element* getChild(int i) const;
    // Destroys the i-th child with its subtree and closes the gap; throws
    // std::invalid_argument unless 0 <= i < count.
    void removeChild(int i);
    // The first child named `name`, in child order; nullptr when none.
    XML2_Element* findChild(const std::string& name);
    const XML2_Element* findChild(const std::string& name) const;

    // The names from the root down to this element joined by "." (DATABASE.ENTRY).
    std::string getPath() const;

private:
    std::string m_text;
    std::map<std::string, std::unique_ptr<XML2_Attribute>> m_attributes;
    std::vector<std::unique_ptr<XML2_Element>> m_children;
};

}
