#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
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
    using AttributeMap = std::map<std::string, std::unique_ptr<XML2_Attribute>>;
    // Walks the attributes of an element in name order, giving each as
    // `const XML2_Attribute&`. A plain iterator pair rather than a ranges view:
    // every compiler and standard library we build with (the fuzz build uses
    // clang with libstdc++) takes it.
    class AttributeRange {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = XML2_Attribute;
            using difference_type = std::ptrdiff_t;
            using pointer = const XML2_Attribute*;
            using reference = const XML2_Attribute&;

            Iterator() = default;
            explicit Iterator(AttributeMap::const_iterator position) : m_position(position) {}
            reference operator*() const { return *m_position->second; }
            pointer operator->() const { return m_position->second.get(); }
            Iterator& operator++()
            {
                ++m_position;
                return *this;
            }
            Iterator operator++(int)
            {
                Iterator before = *this;
                ++m_position;
                return before;
            }
            bool operator==(const Iterator& other) const = default;

        private:
            AttributeMap::const_iterator m_position;
        };

        explicit AttributeRange(const AttributeMap& attributes) : m_attributes(&attributes) {}
        Iterator begin() const { return Iterator(m_attributes->begin()); }
        Iterator end() const { return Iterator(m_attributes->end()); }

    private:
        const AttributeMap* m_attributes;
    };

    // Every attribute in name order, in one pass. The range is valid until an
    // attribute is set or the element is destroyed.
    AttributeRange attributes() const { return AttributeRange(m_attributes); }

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
    AttributeMap m_attributes;
    std::vector<std::unique_ptr<XML2_Element>> m_children;
};

}
